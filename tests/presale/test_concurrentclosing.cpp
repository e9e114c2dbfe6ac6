// Pre-sale closings on the test Firebird server by terminals run as processes: one killed
// (SIGKILL) at each step of the writer leaves none of the sale's rows, and two confirming the
// same pre-sale at once give one sale and one refusal (the loser's cash rows go with it).
#include "../sales/servercatalogue.h"
#include "../sales/terminalprocess.h"
#include "platform/db/query.h"
#include "support/missing.h"
#include "support/rows.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs a closing in a process and on a connection of its own, so it can be killed in the middle of
// its transaction while the test's connection goes on reading.
class Terminal : public kd::testing::ChildWorkstation
{
public:
    Terminal(const kd::db::ConnectionParams &params, const QString &stopAt,
             const QString &cashRegister = QStringLiteral("000001"))
        : ChildWorkstation(QStringLiteral(PRESALE_WORKSTATION), params, {cashRegister, stopAt})
    {
    }
};

class ConcurrentClosing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_database = kd::testing::serverCatalogue(&reason);
        // This has to leave SetUp when there is no server database, because db() below
        // dereferences m_database.
        if (!m_database)
            KARDOMIR_MISSING(reason);
        // One item of 6 at 10 matches the pre-sale's 60, paid in cash. The product starts without
        // a last sale date, so a date there later is a trace of a sale. The second register serves
        // the test with two terminals.
        for (const char *sql :
             {"update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values "
              "('000001', 'CAIXA 1', '2026-12-17', 1) matching (CODIGO)",
              "update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values "
              "('000002', 'CAIXA 2', '2026-12-17', 1) matching (CODIGO)",
              "update c000001 set PLANO_VENDA_AV = '1.01', PLANO_VENDA_AP = '1.02'",
              "insert into c000007 (CODIGO, NOME) values ('000001', 'JOSE DA SILVA')",
              "insert into c000025 (CODIGO, PRODUTO, CST, ALIQUOTA, INVERTE_PRECO_QTD) values "
              "('000030', 'CANETA', '060', 18, 2)",
              "insert into c000074 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, SUBTOTAL, TOTAL, "
              "MEIO_DINHEIRO, TIPO) values ('000012', '2026-12-16 10:30', '000001', '000005', "
              "60, 60, 60, 1)",
              "insert into c000075 (CODIGO, CODNOTA, NUMERONOTA, DATA, CODPRODUTO, QTDE, "
              "UNITARIO, TOTAL, UNIDADE) values ('000101', '000012', '000012', "
              "'2026-12-16 10:30', '000030', 6, 10, 60, 'UN')"})
            kd::testing::execStatement(db(), QString::fromUtf8(sql));
    }

    kd::db::Connection &db() { return m_database->connection(); }

    // Sales, cash rows, movements, dated products, pending pre-sales, their items.
    QString rows()
    {
        // The order of the statements is the order of the numbers in the expected strings, so a
        // table added here changes each of them.
        QStringList counts;
        for (const char *sql : {"select count(*) from c000048", "select count(*) from c000044",
                                "select count(*) from c000032",
                                "select count(*) from c000025 where data_ultimavenda is not null",
                                "select count(*) from c000074", "select count(*) from c000075"})
            counts << kd::db::scalar(db(), QString::fromLatin1(sql)).toString();
        return counts.join(QLatin1Char(' '));
    }

    std::unique_ptr<kd::testing::ServerTestDatabase> m_database;
};

TEST_F(ConcurrentClosing, AKilledClosingLeavesNoneOfTheSale)
{
    // The rounds share one database, so each also relies on the one before having left the
    // pre-sale pending.
    for (const char *step : {"CashRows", "SaleRow", "Movements"}) {
        SCOPED_TRACE(step);
        Terminal terminal(m_database->params(), QString::fromLatin1(step));
        ASSERT_EQ(terminal.says(), QStringLiteral("step"));
        terminal.kill();
        // Counted from another connection, which does not see uncommitted rows: "0 0 0 0 1 1"
        // means that nothing of the sale was committed before the kill and the pre-sale with its
        // item is still there.
        EXPECT_EQ(rows(), QStringLiteral("0 0 0 0 1 1"));
    }
    // After three killed attempts the same pre-sale must still close. It then leaves the pending
    // ones while its item row stays, hence "1 1 1 1 0 1".
    Terminal terminal(m_database->params(), QStringLiteral("none"));
    ASSERT_EQ(terminal.says(), QStringLiteral("done"));
    EXPECT_EQ(rows(), QStringLiteral("1 1 1 1 0 1"));
}

TEST_F(ConcurrentClosing, TwoTerminalsConfirmingOnePreSaleMakeOneSale)
{
    // Each on its register, both past their cash rows before either goes on.
    Terminal first(m_database->params(), QStringLiteral("CashRows"));
    // A different register leaves the pre-sale as the thing the two compete for.
    Terminal second(m_database->params(), QStringLiteral("CashRows"), QStringLiteral("000002"));
    // Both must have reached the step before either is let go; otherwise one could finish before
    // the other had even read the pre-sale, and there would be no race.
    ASSERT_EQ(first.says(), QStringLiteral("step"));
    ASSERT_EQ(second.says(), QStringLiteral("step"));
    first.letGo();
    second.letGo();
    // Either terminal may win, so the answers are sorted before they are compared.
    QStringList said{first.says(), second.says()};
    said.sort();
    EXPECT_EQ(said, (QStringList{"done", "taken"}));
    // A cash row left behind by the loser would make the second number 2.
    EXPECT_EQ(rows(), QStringLiteral("1 1 1 1 0 1"));
}

} // namespace
