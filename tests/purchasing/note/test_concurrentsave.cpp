// Purchase saves on the test Firebird server by workstations run as processes: one killed
// (SIGKILL) at each step of the writer leaves none of the note, and two saving note 001234
// of one supplier at once give one note and one refusal.
#include "../../sales/servercatalogue.h"
#include "../../sales/terminalprocess.h"
#include "platform/db/query.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Saver : public kd::testing::ChildWorkstation
{
public:
    Saver(const kd::db::ConnectionParams &params, const QString &stopAt)
        : ChildWorkstation(QStringLiteral(PURCHASE_WORKSTATION), params, {stopAt})
    {
    }
};

class ConcurrentPurchaseSave : public kd::testing::ServerCatalogueTest
{
protected:
    void SetUp() override
    {
        ServerCatalogueTest::SetUp();
        if (IsSkipped())
            return;
        execAll({"insert into c000009 (CODIGO, NOME, UF) values ('000012', 'DISTRIBUIDORA', 'MG')",
                 "insert into c000025 (CODIGO, PRODUTO, INVERTE_PRECO_QTD) values ('000030', "
                 "'CANETA', 2)",
                 "insert into c000025 (CODIGO, PRODUTO, INVERTE_PRECO_QTD) values ('000031', "
                 "'CADERNO', 2)"});
    }

    // Notes, items, movements, payables, and the stock of the pens.
    QString rows()
    {
        return values(
            {"select count(*) from c000087", "select count(*) from c000088",
             "select count(*) from c000032", "select count(*) from c000046",
             "select coalesce(sum(ESTOQUE_ATUAL), 0) from c000100 where CODPRODUTO = '000030'"});
    }
};

TEST_F(ConcurrentPurchaseSave, AKilledSaveLeavesNoneOfTheNote)
{
    for (const char *step : {"Items", "Movements", "Payables"}) {
        SCOPED_TRACE(step);
        Saver saver(m_database->params(), QString::fromLatin1(step));
        ASSERT_EQ(saver.says(), QStringLiteral("step"));
        saver.kill();
        EXPECT_EQ(rows(), QStringLiteral("0 0 0 0 0"));
    }
    Saver saver(m_database->params(), QStringLiteral("none"));
    ASSERT_EQ(saver.says(), QStringLiteral("done"));
    EXPECT_EQ(rows(), QStringLiteral("1 2 2 3 2"));
}

TEST_F(ConcurrentPurchaseSave, TwoWorkstationsSavingOneNumberGetOneNote)
{
    // The first holds its unit of work open past its items while the second starts.
    Saver first(m_database->params(), QStringLiteral("Items"));
    ASSERT_EQ(first.says(), QStringLiteral("step"));
    Saver second(m_database->params(), QStringLiteral("none"));
    first.letGo();
    QStringList said{first.says(), second.says()};
    said.sort();
    EXPECT_EQ(said, (QStringList{"done", "duplicate"}));
    EXPECT_EQ(rows(), QStringLiteral("1 2 2 3 2"));
}

} // namespace
