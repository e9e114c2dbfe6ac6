#pragma once

// The catalogue on the test Firebird server, for the tests that start terminals as processes.

#include "frame/schema/schemaupdate.h"
#include "platform/db/query.h"
#include "support/missing.h"
#include "support/rows.h"
#include "support/testdatabase.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace kd::testing {

// The schema updated on a fresh copy; null (with the reason) when the server does not run.
inline std::unique_ptr<ServerTestDatabase> serverCatalogue(QString *reason)
{
    return ServerTestDatabase::create(reason, QStringLiteral("catalogue"), [](db::Connection &c) {
        schema::updateSchema(c, {}, schema::ReferenceLists::Left);
    });
}

// A test on its own catalogue on the server, skipped when the server does not run. A derived
// SetUp calls this one first and returns when IsSkipped().
class ServerCatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_database = serverCatalogue(&reason);
        if (!m_database)
            KARDOMIR_MISSING(reason);
    }

    db::Connection &db() { return m_database->connection(); }

    void execAll(std::initializer_list<const char *> statements)
    {
        for (const char *statement : statements)
            execStatement(db(), QString::fromUtf8(statement));
    }

    // The one value of each query, as numbers joined by spaces ("0 2 1").
    QString values(std::initializer_list<const char *> queries)
    {
        QStringList out;
        for (const char *query : queries)
            out << QString::number(db::scalar(db(), QString::fromUtf8(query)).toDouble());
        return out.join(QLatin1Char(' '));
    }

    std::unique_ptr<ServerTestDatabase> m_database;
};

} // namespace kd::testing
