// Purchase orders on the test Firebird server by workstations run as processes: one killed
// (SIGKILL) at each step of the writer leaves none of the order, and two workstations that
// read an open order, one closing and one cancelling it, leave it in one of the two states.
#include "../../sales/servercatalogue.h"
#include "../../sales/terminalprocess.h"
#include "platform/db/query.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class OrderWorkstation : public kd::testing::ChildWorkstation
{
public:
    OrderWorkstation(const kd::db::ConnectionParams &params, const QString &command)
        : ChildWorkstation(QStringLiteral(ORDER_WORKSTATION), params, {command})
    {
    }
};

class ConcurrentOrders : public kd::testing::ServerCatalogueTest
{
protected:
    void SetUp() override
    {
        ServerCatalogueTest::SetUp();
        if (IsSkipped())
            return;
        execAll({"insert into c000009 (CODIGO, NOME, UF) values ('000012', 'DISTRIBUIDORA', 'MG')",
                 "insert into c000025 (CODIGO, PRODUTO, INVERTE_PRECO_QTD) values ('000040', "
                 "'ARROZ', 0)"});
    }

    // Headers, items, grid rows, and the header's ITENS and TOTAL_NOTA.
    QString rows()
    {
        return values({"select count(*) from c000037", "select count(*) from c000038",
                       "select count(*) from c000039",
                       "select coalesce(sum(ITENS), 0) from c000037",
                       "select coalesce(sum(TOTAL_NOTA), 0) from c000037"});
    }
};

TEST_F(ConcurrentOrders, AKilledSaveLeavesNoneOfTheOrder)
{
    for (const char *step : {"Header", "Items", "Grid"}) {
        SCOPED_TRACE(step);
        OrderWorkstation saver(m_database->params(), QStringLiteral("save ") + step);
        ASSERT_EQ(saver.says(), QStringLiteral("step"));
        saver.kill();
        EXPECT_EQ(rows(), QStringLiteral("0 0 0 0 0"));
    }
    OrderWorkstation saver(m_database->params(), QStringLiteral("save none"));
    ASSERT_EQ(saver.says(), QStringLiteral("done"));
    EXPECT_EQ(rows(), QStringLiteral("1 2 1 2 75"));
}

TEST_F(ConcurrentOrders, ClosingAndCancellingAtOnceLeaveOneOfThem)
{
    {
        OrderWorkstation saver(m_database->params(), QStringLiteral("save none"));
        ASSERT_EQ(saver.says(), QStringLiteral("done"));
    }
    // The first holds its change open while the second, which read state 1 too, tries.
    OrderWorkstation closing(m_database->params(), QStringLiteral("state 1 2 State"));
    ASSERT_EQ(closing.says(), QStringLiteral("step"));
    OrderWorkstation cancelling(m_database->params(), QStringLiteral("state 1 3 none"));
    closing.letGo();
    EXPECT_EQ(closing.says(), QStringLiteral("changed"));
    EXPECT_EQ(cancelling.says(), QStringLiteral("unchanged"));
    EXPECT_EQ(kd::db::scalar(db(), QStringLiteral("select SITUACAO from c000037")).toInt(), 2);

    // A killed change leaves the state read.
    OrderWorkstation killed(m_database->params(), QStringLiteral("state 2 1 State"));
    ASSERT_EQ(killed.says(), QStringLiteral("step"));
    killed.kill();
    EXPECT_EQ(kd::db::scalar(db(), QStringLiteral("select SITUACAO from c000037")).toInt(), 2);
}

} // namespace
