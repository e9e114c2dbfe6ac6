#pragma once

#include <QVariantMap>

class QSqlQuery;

namespace kd::db {

// The row the query stands on, by upper-case column name.
QVariantMap rowMap(const QSqlQuery &query);

} // namespace kd::db
