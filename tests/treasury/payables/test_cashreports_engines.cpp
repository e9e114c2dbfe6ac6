/*
 * Writes the same payables, receivables, cash and bank rows to a Firebird and a MariaDB database
 * and expects one set of report results from both. The test parameter picks the engine in SetUp,
 * which leaves m_connection on an open connection; the insert helpers and the report calls go
 * through that pointer, so the test bodies don't know which engine they run on. The MariaDB server
 * is started once and shared, while each test asks it for a database of its own. Reports are
 * compared as text lines or as figures.
 */
#include "treasury/payables/cashflow.h"
#include "treasury/payables/incomestatement.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "support/catalogue_template.h"
#include "support/mariadbtestserver.h"
#include "support/missing.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace kd::payables;

namespace {

enum class Engine { Firebird, MariaDb };

// The start is tried once, at the first call. Its outcome stays in the statics, so later calls get
// the same pointer, or the same null and reason, without a second attempt. The server remains
// owned here; callers must not delete it.
kd::testing::MariaDbTestServer *sharedServer(QString *reason)
{
    // Declared before server because the initializer below writes to it.
    static QString why;
    static std::unique_ptr<kd::testing::MariaDbTestServer> server = [] {
        try {
            return kd::testing::MariaDbTestServer::start(&why);
        } catch (const kd::db::Error &e) {
            // A database error during the start ends like a start that returned null: no server,
            // and a text that says why.
            why = e.text();
            return std::unique_ptr<kd::testing::MariaDbTestServer>();
        }
    }();
    *reason = why;
    return server.get();
}

// The cash reports' statements (unions of typed columns, sums per day of a derived table) on
// a whole catalogue of either engine, with the same rows: the same lines come back.
class CashReportsOnEitherEngine : public ::testing::TestWithParam<Engine>
{
protected:
    static inline const QDate kStart{2026, 3, 1};
    static inline const QDate kEnd{2026, 3, 31};

    void SetUp() override
    {
        if (GetParam() == Engine::Firebird) {
            // The optional owns the database for the length of the test; m_connection only points
            // into it.
            m_firebird.emplace(kd::testing::catalogueDatabase());
            m_connection = &m_firebird->connection();
            return;
        }
        QString reason;
        kd::testing::MariaDbTestServer *server = sharedServer(&reason);
        // server is dereferenced just below, so nothing past this branch may run with a null one.
        if (!server)
            KARDOMIR_MISSING(reason);
        m_maria = std::make_unique<kd::db::Connection>(QStringLiteral("cash_maria"),
                                                       server->createDatabase());
        m_maria->open();
        // The new database gets its tables here, before a helper inserts into them.
        kd::schema::updateSchema(*m_maria, {}, kd::schema::ReferenceLists::Left);
        m_connection = m_maria.get();
    }

    // Dates are stored with a time of day, so the reports have to group and cut by day and not by
    // exact timestamp.
    QDateTime at(const QDate &day, int hour = 10) { return QDateTime(day, QTime(hour, 0)); }
    void exec(const QString &sql, const QVariantList &params)
    {
        kd::db::exec(*m_connection, sql, params);
    }

    // atual is what is still owed and pago what has come in; the original value is their sum, so 0
    // and 100 give an original 100. Without a valid paid date the payment date is NULL.
    void receivable(const QString &code, int situacao, const QDate &due, double atual,
                    double pago = 0, const QDate &paid = {})
    {
        exec(QStringLiteral("INSERT INTO C000049 (CODIGO, CODVENDA, SITUACAO, DATA_VENCIMENTO, "
                            "VALOR_ORIGINAL, VALOR_ATUAL, VALOR_PAGO, DATA_PAGAMENTO) "
                            "VALUES (?, 'AVULSO', ?, ?, ?, ?, ?, ?)"),
             {code, situacao, at(due), atual + pago, atual, pago,
              paid.isValid() ? QVariant(at(paid, 15)) : QVariant()});
    }
    void payable(const QString &code, int situacao, const QDate &due, double liquido,
                 double pago = 0, const QDate &paid = {})
    {
        exec(QStringLiteral("INSERT INTO C000046 (CODIGO, SITUACAO, DATA_VENCIMENTO, VALOR, "
                            "LIQUIDO, VALORPAGO, DATA_PAGAMENTO) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {code, situacao, at(due), liquido, liquido, pago,
              paid.isValid() ? QVariant(at(paid, 15)) : QVariant()});
    }

    // One text per report line, such as 5|15/03|Contas a Receber||200.00. Trimming removes any
    // padding of the text columns, and two fixed decimals hide binary noise in sums.
    static QStringList describe(const kd::report::RowSet &lines)
    {
        QStringList out;
        for (int r = 0; r < lines.rowCount(); ++r)
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(lines.at(r, QStringLiteral("TIPO")).toInt())
                       .arg(lines.at(r, QStringLiteral("DATA"))
                                .toDate()
                                .toString(QStringLiteral("dd/MM")))
                       .arg(lines.at(r, QStringLiteral("HISTORICO")).toString().trimmed(),
                            lines.at(r, QStringLiteral("COMPLEMENTO")).toString().trimmed())
                       .arg(lines.at(r, QStringLiteral("VALOR")).toDouble(), 0, 'f', 2);
        return out;
    }

    std::optional<kd::testing::TestDatabase> m_firebird;
    std::unique_ptr<kd::db::Connection> m_maria;
    // Points at whichever of the two above SetUp filled; it owns nothing.
    kd::db::Connection *m_connection = nullptr;
};

// gtest appends this to the test name, so it has to be unique per parameter and free of spaces and
// punctuation.
std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Firebird ? "Firebird" : "MariaDb";
}

} // namespace

TEST_P(CashReportsOnEitherEngine, TheCashFlowGivesTheSameLines)
{
    receivable(QStringLiteral("R1"), 2, kStart.addDays(5), 0, 100, kStart.addDays(9));
    // Due on 26 February and still open when the period begins: it is expected as overdue on the
    // first day, not on its due date.
    receivable(QStringLiteral("R3"), 1, kStart.addDays(-3), 72.5);
    receivable(QStringLiteral("R4"), 1, kStart.addDays(14), 200);
    payable(QStringLiteral("P2"), 1, kStart.addDays(-1), 30);
    // P3 and P4 fall due on one day and must merge: 1000 + 234.56 comes back as a single -1234.56.
    payable(QStringLiteral("P3"), 1, kStart.addDays(14), 1000);
    payable(QStringLiteral("P4"), 1, kStart.addDays(14), 234.56);
    const QString cash = QStringLiteral(
        "INSERT INTO C000044 (CODIGO, DATA, VALOR, SITUACAO) VALUES (?, ?, ?, 1)");
    // 300 at 9:00 and -20 at 18:00 belong to one day and make its 280.00.
    exec(cash, {QStringLiteral("M1"), at(kStart.addDays(3), 9), 300});
    exec(cash, {QStringLiteral("M2"), at(kStart.addDays(3), 18), -20});
    exec(QStringLiteral("INSERT INTO C000041 (CODIGO, CONTA, TITULAR, SALDO) VALUES (?, ?, ?, 0)"),
         {QStringLiteral("000001"), QStringLiteral("12345-6"), QStringLiteral("LOJA")});
    // The account's SALDO is 0, so the expected 500.00 has to come from this movement, dated two
    // years before the period.
    exec(QStringLiteral("INSERT INTO C000042 (CODIGO, CODCONTACORRENTE, DATA, VALOR) "
                        "VALUES (?, ?, ?, ?)"),
         {QStringLiteral("B1"), QStringLiteral("000001"), at(kStart.addYears(-2)), 500});

    // The order counts too: by date, and by TIPO within a date.
    EXPECT_EQ(describe(cashFlowLines(*m_connection, kStart, kEnd, {})),
              (QStringList{
                  QStringLiteral("0|01/03|Contas a Receber vencidas||72.50"),
                  QStringLiteral("1|01/03|Contas a Pagar Vencidas||-30.00"),
                  QStringLiteral("4|01/03|Saldo da Conta|12345-6 - LOJA|500.00"),
                  QStringLiteral("8|01/03|Contas Recebidas||100.00"),
                  QStringLiteral("3|04/03|Saldo do Caixa||280.00"),
                  QStringLiteral("5|15/03|Contas a Receber||200.00"),
                  QStringLiteral("7|15/03|Contas a Pagar||-1234.56"),
              }));
}

TEST_P(CashReportsOnEitherEngine, TheIncomeStatementSumsByPeriodAndByDay)
{
    payable(QStringLiteral("P1"), 1, kStart, 100);
    payable(QStringLiteral("P2"), 2, kEnd, 200, 200, kEnd);
    // Due on 1 April, one day past the period, so its 999 must be missing from the 300 below.
    payable(QStringLiteral("P3"), 1, kEnd.addDays(1), 999);
    receivable(QStringLiteral("R1"), 1, kStart.addDays(10), 300);

    const IncomeFigures f = incomeFigures(*m_connection, kStart, kEnd);
    // 100 still open plus 200 already paid: both states count as expense.
    EXPECT_DOUBLE_EQ(f.despesas(), 300);
    EXPECT_DOUBLE_EQ(f.receitas(), 300);
    const IncomeByDay days = incomeByDay(*m_connection, kStart, kEnd);
    // Two days with payables give two rows, earliest first; days without any give none.
    ASSERT_EQ(days.payables.rowCount(), 2);
    EXPECT_EQ(days.payables.at(0, QStringLiteral("DATA")).toDate(), kStart);
    EXPECT_DOUBLE_EQ(days.payables.at(1, QStringLiteral("TOTAL")).toDouble(), 200);
    ASSERT_EQ(days.receivables.rowCount(), 1);
    EXPECT_EQ(days.receivables.at(0, QStringLiteral("DATA")).toDate(), kStart.addDays(10));
}

INSTANTIATE_TEST_SUITE_P(Engines, CashReportsOnEitherEngine,
                         ::testing::Values(Engine::Firebird, Engine::MariaDb), engineName);
