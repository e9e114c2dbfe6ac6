#pragma once

// The marker file that asks for a schema update at the next log-in.

#include "frame/schema/dialect.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace kd::schema {

// base folder + "SERVER/update_structure.look".
QString updateMarkerPath(const QString &baseFolder);

// When the marker exists, runs update and then deletes the marker; an exception of update
// passes through and leaves the marker, so the next log-in tries again. Returns whether an
// update ran.
bool runMarkedUpdate(const QString &markerPath, const std::function<void()> &update);

// The same with the schema update over db. Throws SchemaError.
bool updateSchemaIfMarked(const QString &markerPath, const QSqlDatabase &db, Dialect dialect);

} // namespace kd::schema
