/*
 * Checks, against a database server, that a production batch is processed whole or not at all and
 * that two workstations saving at once get different batch numbers. The fixture fills products,
 * balances and a formula through its own connection, then starts child processes on the same
 * database and steers them by short words: each says "ready", waits for "go" and answers. After a
 * child has ended or been killed, the fixture reads the tables itself, so the checks rest on what
 * the server kept and not on what the child reports.
 */
#include "../../sales/servercatalogue.h"
#include "../../sales/terminalprocess.h"
#include "platform/db/query.h"
#include "support/rows.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kd::testing::ChildWorkstation;

class ProductionOnTheServer : public kd::testing::ServerCatalogueTest
{
protected:
    void SetUp() override
    {
        // A skip raised inside the base SetUp() only leaves that function, so this override must
        // test for it before it touches m_database.
        ServerCatalogueTest::SetUp();
        if (IsSkipped())
            return;
        kd::db::Connection &db = m_database->connection();
        for (const auto &[code, name, balance] :
             {std::tuple{QStringLiteral("000020"), QStringLiteral("FARINHA"), 100.0},
              std::tuple{QStringLiteral("000021"), QStringLiteral("ACUCAR"), 50.0},
              std::tuple{QStringLiteral("000030"), QStringLiteral("BOLO"), 0.0}}) {
            kd::testing::product(code, name)
                .set(QStringLiteral("SITUACAO"), 0)
                .set(QStringLiteral("PRECOCUSTO"), 12.5)
                .insert(db);
            kd::testing::setBalance(db, code, balance);
        }
        // One BOLO takes 2 of 000020 and 0.5 of 000021. The formula cost of 9.5 on both rows is
        // 8.0 + 1.5.
        for (const auto &[raw, qtde, custo] : {std::tuple{QStringLiteral("000020"), 2.0, 8.0},
                                               std::tuple{QStringLiteral("000021"), 0.5, 1.5}})
            kd::db::exec(db,
                         QStringLiteral("insert into C000079 (CODIGO, PRODUTO, UNIDADE_PRODUTO,"
                                        " CODPRODUTO, UNIDADE_MATERIAPRIMA, QUANTIDADE, CUSTO,"
                                        " PRECOCUSTO) values ('000030', 'BOLO', 'UN', ?, 'KG', ?,"
                                        " ?, 9.5)"),
                         {raw, qtde, custo});
    }

    void addBatch()
    {
        // The value 3.9 differs from the product's PRECOCUSTO of 12.5, so a cost written by an
        // unfinished processing would show in expectUntouched().
        kd::db::exec(m_database->connection(),
                     QStringLiteral("insert into C000092 (LOTE, SITUACAO, CODPRODUTO, UNIDADE,"
                                    " FABRICACAO, QUANTIDADE, VALOR) values ('0000000001', 1,"
                                    " '000030', 'UN', '2027-01-31', 10, 3.9)"));
    }

    // A workstation started on the task, once it says it is ready.
    std::unique_ptr<ChildWorkstation> start(const QString &task)
    {
        auto p = std::make_unique<ChildWorkstation>(QStringLiteral(STOCK_PRODUCTION_WORKSTATION),
                                                    m_database->params(), QStringList{task});
        // An ASSERT cannot stand here because the function returns a value; a child that is not
        // ready is recorded as a failure and still handed back.
        EXPECT_EQ(p->says(), QStringLiteral("ready"));
        return p;
    }

    QVariant scalar(const QString &sql) { return kd::db::scalar(m_database->connection(), sql); }

    // Nothing of a processing remains: no movement, the batch open, balances and cost as
    // they were.
    void expectUntouched()
    {
        // The selects on c000092 name no batch, so they count on addBatch() having put in exactly
        // one.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from c000032")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("select SITUACAO from c000092")).toInt(), 1);
        EXPECT_TRUE(scalar(QStringLiteral("select LANCAMENTO from c000092")).isNull());
        EXPECT_DOUBLE_EQ(
            scalar(QStringLiteral("select PRECOCUSTO from c000025 where CODIGO = '000030'"))
                .toDouble(),
            12.5);
        // 100 + 50 as filled in SetUp(). Taking the materials for a batch of 10 would leave 80 +
        // 45 = 125.
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select sum(ESTOQUE_ATUAL) from c000100 where"
                                               " CODPRODUTO in ('000020', '000021')"))
                             .toDouble(),
                         150);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select sum(ESTOQUE_ATUAL) from c000100 where"
                                               " CODPRODUTO = '000030'"))
                             .toDouble(),
                         0);
    }
};

TEST_F(ProductionOnTheServer, AWorkstationKilledWhileProcessingLeavesNoTrace)
{
    addBatch();
    std::unique_ptr<ChildWorkstation> p = start(QStringLiteral("process"));
    p->tell("go");
    // Waiting for this word puts the kill after the child has begun to act on "go"; killed
    // earlier, it would prove nothing.
    ASSERT_EQ(p->says(), QStringLiteral("raw"));
    ASSERT_TRUE(p->kill());
    expectUntouched();
}

TEST_F(ProductionOnTheServer, AFaultWhileProcessingIsShownAndWritesNothing)
{
    addBatch();
    std::unique_ptr<ChildWorkstation> p = start(QStringLiteral("fault"));
    p->tell("go");
    EXPECT_EQ(p->says(), QStringLiteral("falha injetada"));
    // The child must be over before the tables are read, or a late write could slip past the
    // checks.
    ASSERT_TRUE(p->ends(30000));
    expectUntouched();
}

TEST_F(ProductionOnTheServer, TwoWorkstationsSavingANewBatchBothGetANumber)
{
    std::unique_ptr<ChildWorkstation> first = start(QStringLiteral("save"));
    std::unique_ptr<ChildWorkstation> second = start(QStringLiteral("save"));
    // Both are ready before either is told to go, and no answer is read in between, so the two
    // saves can overlap.
    first->tellNow("go");
    second->tellNow("go");
    QStringList answers;
    for (ChildWorkstation *p : {first.get(), second.get()}) {
        answers << p->says();
        ASSERT_TRUE(p->ends());
        EXPECT_EQ(p->exitCode(), 0) << p->errors().toStdString();
    }
    // Either workstation may win the first number, so only the pair of numbers is fixed, not who
    // got which.
    answers.sort();
    EXPECT_EQ(answers, (QStringList{QStringLiteral("0000000001"), QStringLiteral("0000000002")}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from c000092")).toInt(), 2);
}

} // namespace
