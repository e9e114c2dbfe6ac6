/*
 * Gives a schema test a private database on Firebird or MariaDB behind one interface, plus small
 * helpers that run SQL in it. EngineDatabase::create picks the wrapper by dialect: the Firebird
 * one owns a TestDatabase, the MariaDB one an open connection to a database made on a server that
 * the whole run shares. With `updated`, updateSchema runs before the test sees the database. run
 * and scalar both go through execute, which reports a failing statement to the running test.
 */
#include "enginedatabase.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/error.h"
#include "support/catalogue_template.h"
#include "support/mariadbtestserver.h"
#include "support/testdatabase.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace kd::schema::testing {

namespace {

class FirebirdDatabase final : public EngineDatabase
{
public:
    explicit FirebirdDatabase(kd::testing::TestDatabase db)
        : m_db(std::move(db))
    {
    }
    Dialect dialect() const override { return Dialect::Firebird; }
    db::Connection &connection() override { return m_db.connection(); }

private:
    kd::testing::TestDatabase m_db;
};

// One private server for the whole run; each test gets a database of its own on it.
kd::testing::MariaDbTestServer *sharedServer(QString *reason)
{
    static QString why;
    // Initialised on the first call alone, so a server that could not start is not tried again:
    // later calls get the same null and the text kept in `why`.
    static std::unique_ptr<kd::testing::MariaDbTestServer> server = [] {
        try {
            return kd::testing::MariaDbTestServer::start(&why);
        } catch (const db::Error &e) {
            why = e.text();
            return std::unique_ptr<kd::testing::MariaDbTestServer>();
        }
    }();
    // `reason` is written only when there is no server. A test whose SetUp already got a database
    // may therefore pass null for it later.
    if (!server)
        *reason = why;
    return server.get();
}

class MariaDatabase final : public EngineDatabase
{
public:
    explicit MariaDatabase(const db::ConnectionParams &params)
        : m_connection(QStringLiteral("schema_test"), params)
    {
        m_connection.open();
    }
    Dialect dialect() const override { return Dialect::MariaDb; }
    db::Connection &connection() override { return m_connection; }

private:
    db::Connection m_connection;
};

QSqlQuery execute(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // After a failed prepare the statement is not executed, so lastError still holds the text of
    // the prepare.
    ok = ok && q.exec();
    EXPECT_TRUE(ok) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
    return q;
}

} // namespace

std::unique_ptr<EngineDatabase> EngineDatabase::create(Dialect dialect, QString *reason,
                                                       bool updated)
{
    if (dialect == Dialect::Firebird) {
        auto db = std::make_unique<FirebirdDatabase>(updated ? kd::testing::catalogueDatabase()
                                                             : kd::testing::TestDatabase());
        // The template leaves the code lists out; up to date means with them.
        if (updated)
            updateSchema(db->connection());
        return db;
    }
    kd::testing::MariaDbTestServer *server = sharedServer(reason);
    if (!server)
        return nullptr;
    auto db = std::make_unique<MariaDatabase>(server->createDatabase());
    if (updated)
        updateSchema(db->connection());
    return db;
}

void run(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    execute(db, sql, values);
}

QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = execute(db, sql, values);
    // No row gives an invalid QVariant, which toInt turns into 0; a test that expects 0 cannot
    // tell the two apart.
    return q.next() ? q.value(0) : QVariant();
}

const char *engineName(Dialect dialect)
{
    return dialect == Dialect::Firebird ? "Firebird" : "MariaDB";
}

} // namespace kd::schema::testing
