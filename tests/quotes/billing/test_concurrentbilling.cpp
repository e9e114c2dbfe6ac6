// Quote billings on the test Firebird server by cashiers run as processes: one killed (SIGKILL)
// at each point of its unit of work leaves nothing, the quote open and the invoice counter
// where it was; two billing one quote at once give one sale and one refusal.
#include "../../sales/servercatalogue.h"
#include "../../sales/terminalprocess.h"
#include "platform/db/query.h"
#include "support/documentrows.h"
#include "support/engine.h"
#include "support/missing.h"
#include "support/rows.h"

#include <QDate>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Cashier : public kd::testing::ChildWorkstation
{
public:
    Cashier(const kd::db::ConnectionParams &params, const QString &road, const QString &stopAt,
            const QString &cashRegister = QStringLiteral("000001"))
        : ChildWorkstation(QStringLiteral(QUOTE_BILLING_WORKSTATION), params,
                           {cashRegister, road, stopAt})
    {
    }
};

class ConcurrentBilling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_database = kd::testing::serverCatalogue(&reason);
        if (!m_database)
            KARDOMIR_MISSING(reason);
        for (const char *sql :
             {"update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values "
              "('000001', 'CAIXA 1', '2026-12-17', 1) matching (CODIGO)",
              "update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values "
              "('000002', 'CAIXA 2', '2026-12-17', 1) matching (CODIGO)",
              "update c000001 set PLANO_VENDA_AV = '1.01', PLANO_VENDA_AP = '1.02', "
              "CADASTRO_PRODUTO = 'NORMAL', IND_CFOP_VENDA_DENTRO = '5102'",
              "update or insert into c000004 (CODIGO, COD_EMP, CAMINHO_BANCO, FILIAL, UF, "
              "NOTAFISCAL, CONHECIMENTO) values ('000001', 1, 'local', 'LOJA', 'SP', '41', 1) "
              "matching (CODIGO)",
              "insert into c000007 (CODIGO, NOME, UF) values ('000007', 'MARIA SOUZA', 'SP')",
              "insert into c000025 (CODIGO, PRODUTO, CST, ALIQUOTA, INVERTE_PRECO_QTD) values "
              "('000123', 'PARAFUSO', '000', 18, 2)"})
            kd::testing::execStatement(db(), QString::fromUtf8(sql));
        kd::testing::QuoteRows(db(), QStringLiteral("000100"))
            .dated(QDate(2023, 1, 10))
            .customer(QStringLiteral("000007"))
            .seller(QStringLiteral("000003"))
            .item(QStringLiteral("000123"), QStringLiteral("PARAFUSO"), 6, 10)
            .itemSet(QStringLiteral("CST"), QStringLiteral("000"))
            .itemSet(QStringLiteral("ALIQUOTA"), 18)
            .payment(30, QStringLiteral("DINHEIRO"), QDate(2023, 1, 10))
            .payment(30, QStringLiteral("CARTEIRA"), QDate(2023, 2, 10))
            .insert();
    }

    kd::db::Connection &db() { return m_database->connection(); }

    // Whether another attachment runs a statement beginning with `start` within half a
    // minute; each look is a statement of its own on a connection of its own.
    bool anotherStatementWaits(const QString &start)
    {
        kd::db::Connection watcher(QStringLiteral("watcher"), m_database->params());
        watcher.open();
        for (int i = 0; i < 15000; ++i) {
            if (kd::db::scalar(watcher,
                               QStringLiteral("select count(*) from MON$STATEMENTS where "
                                              "MON$STATE = 1 and MON$ATTACHMENT_ID <> "
                                              "CURRENT_CONNECTION and MON$SQL_TEXT starting "
                                              "with ?"),
                               {start})
                    .toInt()
                > 0)
                return true;
            QThread::msleep(2);
        }
        return false;
    }

    // Sales, cash rows, movements, receivables, invoices, invoice items, the quote's sale and
    // invoice, the branch counter.
    QString rows()
    {
        QStringList out;
        for (const char *sql :
             {"select count(*) from c000048", "select count(*) from c000044",
              "select count(*) from c000032", "select count(*) from c000049",
              "select count(*) from c000061", "select count(*) from c000062",
              "select coalesce(CODVENDA, '') || '/' || coalesce(CODNF, '') from c000056",
              "select trim(NOTAFISCAL) from c000004 where CODIGO = '000001'"})
            out << kd::db::scalar(db(), QString::fromLatin1(sql)).toString();
        return out.join(QLatin1Char(' '));
    }

    std::unique_ptr<kd::testing::ServerTestDatabase> m_database;
};

TEST_F(ConcurrentBilling, AKilledBillingLeavesNothingAndTheQuoteOpen)
{
    for (const char *road : {"sale", "invoice", "nfe", "return", "coupon"}) {
        for (const char *point : {"first", "CashRows", "SaleRow", "Movements", "last"}) {
            SCOPED_TRACE(std::string(road) + " at " + point);
            Cashier cashier(m_database->params(), QString::fromLatin1(road),
                            QString::fromLatin1(point));
            ASSERT_EQ(cashier.says(), QStringLiteral("step"));
            cashier.kill();
            EXPECT_EQ(rows(), QStringLiteral("0 0 0 0 0 0 / 41"));
        }
    }
    Cashier cashier(m_database->params(), QStringLiteral("invoice"), QStringLiteral("none"));
    ASSERT_EQ(cashier.says(), QStringLiteral("done"));
    const QString sale
        = kd::db::scalar(db(), QStringLiteral("select CODIGO from c000048")).toString();
    EXPECT_EQ(rows(), QStringLiteral("1 2 1 2 1 1 %1/000041 42").arg(sale));
}

TEST_F(ConcurrentBilling, TwoCashiersBillingOneQuoteMakeOneSale)
{
    KARDOMIR_NEEDS_FIREBIRD("the second cashier's wait is seen in MON$STATEMENTS");
    // The first holds its claim while the second reaches for the quote on its own register.
    Cashier first(m_database->params(), QStringLiteral("sale"), QStringLiteral("Movements"));
    ASSERT_EQ(first.says(), QStringLiteral("step"));
    Cashier second(m_database->params(), QStringLiteral("sale"), QStringLiteral("none"),
                   QStringLiteral("000002"));
    // The second passed every check (the first's claim is not committed) and waits on the
    // quote's row in its own claim: that claim is what refuses it once the first commits.
    ASSERT_TRUE(anotherStatementWaits(QStringLiteral("update c000056 set CODVENDA")))
        << second.errors().toStdString();
    first.letGo();
    EXPECT_EQ(first.says(), QStringLiteral("done"));
    EXPECT_EQ(second.says(), QStringLiteral("refused Já Foi Gerado Venda Para Esse Orçamento!"));
    const QString sale
        = kd::db::scalar(db(), QStringLiteral("select CODIGO from c000048")).toString();
    EXPECT_EQ(rows(), QStringLiteral("1 2 1 2 0 0 %1/ 41").arg(sale));
    EXPECT_EQ(kd::db::scalar(db(), QStringLiteral("select count(*) from c000044 where CODCAIXA "
                                                  "= '000002'"))
                  .toInt(),
              0);
}

} // namespace
