/*
 * Loads the same open list from a Firebird and from a MariaDB database and expects the same order
 * of rows from both. SetUp prepares the engine named by the test parameter and points m_connection
 * at it; the inserts and the list then go through that pointer without knowing the engine. The
 * MariaDB server is started once and shared, while each test gets a database of its own on it.
 */
#include "receivables/receivableslist.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "support/catalogue_template.h"
#include "support/mariadbtestserver.h"
#include "support/missing.h"
#include "support/rows.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using kd::receivables::ListFilter;
using kd::receivables::ListOrder;
using kd::receivables::ReceivablesList;

namespace {

enum class Engine { Firebird, MariaDb };

kd::testing::MariaDbTestServer *sharedServer(QString *reason)
{
    // Declared before the server because the server's initialiser writes to it. The initialiser
    // runs on the first call only, so a failed start is remembered too: later callers get null and
    // the same reason without another attempt.
    static QString why;
    static std::unique_ptr<kd::testing::MariaDbTestServer> server = [] {
        try {
            return kd::testing::MariaDbTestServer::start(&why);
        } catch (const kd::db::Error &e) {
            // Were the exception to leave the initialiser, the static would stay uninitialised and
            // the next call would try to start the server again.
            why = e.text();
            return std::unique_ptr<kd::testing::MariaDbTestServer>();
        }
    }();
    *reason = why;
    return server.get();
}

// The open receivables ("Abertas") on a whole catalogue of either engine: by due date, then
// by the order chosen over the key in milliseconds the server gives.
class ReceivablesListOnEitherEngine : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::Firebird) {
            // The Firebird database comes from the catalogue helper and is used as it is; the
            // MariaDB one below starts out new and has its schema built by updateSchema.
            m_firebird.emplace(kd::testing::catalogueDatabase());
            m_connection = &m_firebird->connection();
            return;
        }
        QString reason;
        kd::testing::MariaDbTestServer *server = sharedServer(&reason);
        if (!server)
            KARDOMIR_MISSING(reason);
        m_maria = std::make_unique<kd::db::Connection>(QStringLiteral("list_maria"),
                                                       server->createDatabase());
        m_maria->open();
        kd::schema::updateSchema(*m_maria, {}, kd::schema::ReferenceLists::Left);
        m_connection = m_maria.get();
    }

    void add(const char *code, const QDateTime &sold, const QDate &due, const char *customer)
    {
        kd::testing::instalment(QString::fromLatin1(code), QString::fromLatin1(customer), 10)
            .set(QStringLiteral("CODVENDA"), QString::fromLatin1(code).left(6))
            .set(QStringLiteral("DATA_EMISSAO"), sold)
            .due(due)
            .insert(*m_connection);
    }

    QString listed(ListOrder order)
    {
        ListFilter filter;
        filter.order = order;
        ReceivablesList list(*m_connection);
        list.load(filter, {}, QDate(2026, 6, 15));
        QStringList codes;
        for (const auto &r : list.rows())
            codes << r.row.codigo + QLatin1Char('=') + r.nomeCliente;
        return codes.join(QLatin1Char(' '));
    }

    std::optional<kd::testing::TestDatabase> m_firebird;
    std::unique_ptr<kd::db::Connection> m_maria;
    // Points into whichever of the two members above was filled and owns nothing; the other one
    // stays empty for that test.
    kd::db::Connection *m_connection = nullptr;
};

// GoogleTest appends this to the test's name, where only letters, digits and underscores are
// allowed.
std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Firebird ? "Firebird" : "MariaDb";
}

} // namespace

TEST_P(ReceivablesListOnEitherEngine, TheOpenListRunsByDueDateThenByTheOrderChosen)
{
    kd::db::exec(*m_connection,
                 QStringLiteral("INSERT INTO C000007 (CODIGO, NOME) VALUES ('000001', 'ANA')"));
    const QDate day(2026, 6, 1);
    // Sold before all the others but due ten days later, so it must come last: the due date
    // outranks the chosen order.
    add("000300/01", QDateTime(day, QTime(7, 0)), day.addDays(10), "000001");
    // Sold one second after 000150/01, which therefore comes first by sale date, while by sale
    // number 000100 goes ahead of 000150.
    add("000100/01", QDateTime(day, QTime(18, 30, 1)), day, "000001");
    add("000200/01", QDateTime(day, QTime(8, 0)), day, "000001");
    add("000150/01", QDateTime(day, QTime(18, 30)), day, "000002");

    const struct
    {
        ListOrder order;
        const char *expected;
    } cases[] = {
        {ListOrder::DataVenda, "000200/01=ANA 000150/01= 000100/01=ANA 000300/01=ANA"},
        {ListOrder::VendaNumero, "000100/01=ANA 000150/01= 000200/01=ANA 000300/01=ANA"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.order));
        EXPECT_EQ(listed(c.order), QString::fromLatin1(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ReceivablesListOnEitherEngine,
                         ::testing::Values(Engine::Firebird, Engine::MariaDb), engineName);
