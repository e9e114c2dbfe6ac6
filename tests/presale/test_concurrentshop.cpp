// Shop closings with their invoices on the test Firebird server, by terminals run as
// processes: one killed at each step leaves no sale, no invoice and the counter as it was;
// two taking the same proposal at once get two numbers, never one twice.
#include "../sales/servercatalogue.h"
#include "../sales/terminalprocess.h"
#include "platform/db/query.h"
#include "support/missing.h"
#include "support/rows.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the shop closing in a child process. The arguments go to it as register, stop step,
// pre-sale, an order that differs from the constructor's own, so a change here must be matched in
// the program that reads them.
class ShopTerminal : public kd::testing::ChildWorkstation
{
public:
    ShopTerminal(const kd::db::ConnectionParams &params, const QString &stopAt,
                 const QString &preSale, const QString &cashRegister = QStringLiteral("000001"))
        : ChildWorkstation(QStringLiteral(PRESALE_SHOP_WORKSTATION), params,
                           {cashRegister, stopAt, preSale})
    {
    }
};

// The children do the closing, while this process prepares the rows beforehand and counts them
// afterwards through its own connection. What it sees is therefore what the terminals really left
// in the database.
class ConcurrentShopClosing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        // A null result comes with its reason, and the statements below need the connection it
        // would have held.
        m_database = kd::testing::serverCatalogue(&reason);
        if (!m_database)
            KARDOMIR_MISSING(reason);
        // The counter starts at 57, and the expected numbers in both tests are counted from it.
        // Two registers are set up so that two terminals can each close on their own.
        for (const char *sql :
             {"update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values "
              "('000001', 'CAIXA 1', '2026-12-17', 1) matching (CODIGO)",
              "update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values "
              "('000002', 'CAIXA 2', '2026-12-17', 1) matching (CODIGO)",
              "update c000001 set PLANO_VENDA_AV = '1.01', PLANO_VENDA_AP = '1.02'",
              "update or insert into c000004 (CODIGO, COD_EMP, CAMINHO_BANCO, FILIAL, "
              "NOTAFISCAL, ECF) values ('000001', '000001', 'X', 'LOJA', '57', 'S') "
              "matching (CODIGO)",
              "insert into c000007 (CODIGO, NOME) values ('000001', 'JOSE DA SILVA')",
              "insert into c000025 (CODIGO, PRODUTO, CST, ALIQUOTA, INVERTE_PRECO_QTD) values "
              "('000030', 'CANETA', '060', 18, 2)",
              "insert into c000025 (CODIGO, PRODUTO, CST, ALIQUOTA, INVERTE_PRECO_QTD) values "
              "('000031', 'CADERNO', '060', 18, 2)"})
            kd::testing::execStatement(db(), QString::fromUtf8(sql));
    }

    // The total is the amount after the discount, so the subtotal is built back from both: 55 with
    // a discount of 5 stores 60. The whole total is entered as cash.
    void preSale(const char *code, double total, double desconto)
    {
        kd::db::exec(db(),
                     QStringLiteral("insert into c000074 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, "
                                    "SUBTOTAL, DESCONTO, TOTAL, MEIO_DINHEIRO, TIPO) values (?, "
                                    "'2026-12-16 10:30', '000001', '000005', ?, ?, ?, ?, 1)"),
                     {QString::fromLatin1(code), total + desconto, desconto, total, total});
    }
    // The unit price is derived from the line total, so qtde must not be zero. A negative line
    // keeps a positive price: -40 over -1 gives 40.
    void item(const char *code, const char *preSale, const char *product, double qtde,
              double total)
    {
        kd::db::exec(db(),
                     QStringLiteral("insert into c000075 (CODIGO, CODNOTA, NUMERONOTA, DATA, "
                                    "CODPRODUTO, QTDE, UNITARIO, TOTAL, UNIDADE) values (?, ?, "
                                    "?, '2026-12-16 10:30', ?, ?, ?, ?, 'UN')"),
                     {QString::fromLatin1(code), QString::fromLatin1(preSale),
                      QString::fromLatin1(preSale), QString::fromLatin1(product), qtde,
                      total / qtde, total});
    }

    kd::db::Connection &db() { return m_database->connection(); }

    // Sales, invoices, invoice items, the counter, pending pre-sales.
    QString rows()
    {
        // Joins the five figures with spaces so that one comparison covers them together; "0 0 0
        // 57 1" means nothing written, the counter at 57 and one pre-sale pending.
        QStringList out;
        for (const char *sql : {"select count(*) from c000048", "select count(*) from c000061",
                                "select count(*) from c000062",
                                "select NOTAFISCAL from c000004 where CODIGO = '000001'",
                                "select count(*) from c000074"})
            out << kd::db::scalar(db(), QString::fromLatin1(sql)).toString().trimmed();
        return out.join(QLatin1Char(' '));
    }

    std::unique_ptr<kd::testing::ServerTestDatabase> m_database;
};

TEST_F(ConcurrentShopClosing, AKilledClosingLeavesNoSaleNoInvoiceAndTheCounter)
{
    preSale("000040", 55, 5);
    // The two lines come to -40 + 100 = 60, which is the 55 of the pre-sale plus its discount of
    // 5.
    item("000401", "000040", "000030", -1, -40);
    item("000402", "000040", "000031", 2, 100);
    // The rounds share one pre-sale, so a later round also depends on the earlier kill having left
    // it fit to be closed.
    for (const char *step : {"CashRows", "SaleRow", "Movements", "Invoice"}) {
        SCOPED_TRACE(step);
        ShopTerminal terminal(m_database->params(), QString::fromLatin1(step),
                              QStringLiteral("000040"));
        // Waiting for this word makes sure the terminal has reached its step; a kill before that
        // could pass without testing anything.
        ASSERT_EQ(terminal.says(), QStringLiteral("step"));
        terminal.kill();
        EXPECT_EQ(rows(), QStringLiteral("0 0 0 57 1"));
    }
    // "none" matches none of the steps above, so this terminal runs to its end and takes both 57
    // and 58.
    ShopTerminal terminal(m_database->params(), QStringLiteral("none"), QStringLiteral("000040"));
    ASSERT_EQ(terminal.says(), QStringLiteral("done 000057 000058"));
    // One sale, two invoices with two items between them, the counter moved from 57 to 59, and no
    // pre-sale pending.
    EXPECT_EQ(rows(), QStringLiteral("1 2 2 59 0"));
}

TEST_F(ConcurrentShopClosing, TwoTerminalsProposingOneNumberTakeTwo)
{
    preSale("000041", 30, 0);
    item("000411", "000041", "000030", 1, 30);
    preSale("000042", 20, 0);
    item("000421", "000042", "000031", 1, 20);
    ShopTerminal first(m_database->params(), QStringLiteral("CashRows"), QStringLiteral("000041"));
    ShopTerminal second(m_database->params(), QStringLiteral("CashRows"), QStringLiteral("000042"),
                        QStringLiteral("000002"));
    // Both must have reported their step before either is released, otherwise one could finish
    // before the other begins and the two would never compete.
    ASSERT_EQ(first.says(), QStringLiteral("step"));
    ASSERT_EQ(second.says(), QStringLiteral("step"));
    first.letGo();
    second.letGo();
    // Either terminal may get the lower number, so the answers are sorted before they are
    // compared.
    QStringList said{first.says(), second.says()};
    said.sort();
    EXPECT_EQ(said, (QStringList{"done 000057", "done 000058"}));
    // The counter moved by exactly two, from 57 to 59, which leaves no gap and no number used
    // twice.
    EXPECT_EQ(rows(), QStringLiteral("2 2 2 59 0"));
}

} // namespace
