#pragma once

// A fresh, empty database on either engine, for the tests that run on both.

#include "frame/schema/dialect.h"
#include "platform/db/connection.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>

namespace kd::schema::testing {

class EngineDatabase
{
public:
    virtual ~EngineDatabase() = default;
    virtual Dialect dialect() const = 0;
    virtual db::Connection &connection() = 0;
    QSqlDatabase sql() { return connection().sql(); }

    // Null, with the reason, when the engine cannot be run here. With `updated` the database
    // already holds the whole catalogue (on Firebird a copy of the catalogue template).
    static std::unique_ptr<EngineDatabase> create(Dialect dialect, QString *reason,
                                                  bool updated = false);
};

// Runs a statement, failing the test with the driver's text when it fails.
void run(QSqlDatabase db, const QString &sql, const QVariantList &values = {});
// The first column of the first row.
QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &values = {});

const char *engineName(Dialect dialect);

} // namespace kd::schema::testing
