// A closing on the test Firebird server by a workstation run as a process and killed
// (SIGKILL) at each step of its unit of work leaves none of its rows; two workstations closing
// orders with a periodic service at the same instant both write theirs.
#include "../../sales/servercatalogue.h"
#include "../../sales/terminalprocess.h"
#include "platform/db/query.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ClosingOnServer : public kd::testing::ServerCatalogueTest
{
protected:
    void SetUp() override
    {
        ServerCatalogueTest::SetUp();
        if (IsSkipped())
            return;
        execAll({"update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values "
                 "('000001', 'CAIXA 1', '2026-03-10', 1) matching (CODIGO)",
                 "update c000001 set PLANO_OS_AV = '1.10', PLANO_OS_AP = '1.20'",
                 "insert into c000007 (CODIGO, NOME) values ('000007', 'JOSE CLIENTE')",
                 "insert into c000007 (CODIGO, NOME) values ('000008', 'ANA CLIENTE')"});
    }

    // Cash rows, receivables, orders, services and periodic services.
    QString rows()
    {
        return values({"select count(*) from c000044", "select count(*) from c000049",
                       "select count(*) from c000051", "select count(*) from c000053",
                       "select count(*) from servicos_periodicos"});
    }

    // Runs the workstation to `stopAt`; killed there unless it is "none".
    QString run(const QString &stopAt)
    {
        return kd::testing::firstWordOf(QStringLiteral(CLOSING_WORKSTATION), m_database->params(),
                                        {stopAt, QString(), QString()});
    }
};

TEST_F(ClosingOnServer, AKilledClosingLeavesNothing)
{
    for (const char *step :
         {"cash", "sale", "movements", "os", "services", "products", "periodic"}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(run(QString::fromLatin1(step)), QStringLiteral("step"));
        EXPECT_EQ(rows(), QStringLiteral("0 0 0 0 0"));
    }
    EXPECT_EQ(run(QStringLiteral("none")), QStringLiteral("done"));
    EXPECT_EQ(rows(), QStringLiteral("2 3 1 1 1"));
}

TEST_F(ClosingOnServer, TwoWorkstationsClosingAtOnceBothWriteTheirPeriodicService)
{
    // A row of the time before the counter keeps its number.
    execAll(
        {"insert into servicos_periodicos (ID, CODCLIENTE, STATUS) values (1, '000009', '1')"});
    using kd::testing::ChildWorkstation;
    ChildWorkstation first(
        QStringLiteral(CLOSING_WORKSTATION), m_database->params(),
        {QStringLiteral("ready"), QStringLiteral("000123"), QStringLiteral("000007")});
    ChildWorkstation second(
        QStringLiteral(CLOSING_WORKSTATION), m_database->params(),
        {QStringLiteral("ready"), QStringLiteral("000124"), QStringLiteral("000008")});
    ASSERT_EQ(first.says(), QStringLiteral("ready"));
    ASSERT_EQ(second.says(), QStringLiteral("ready"));
    first.tellNow("go");
    second.tellNow("go");
    EXPECT_EQ(first.says(), QStringLiteral("done"));
    EXPECT_EQ(second.says(), QStringLiteral("done"));
    EXPECT_EQ(values({"select count(*) from c000051 where SITUACAO = 'FECHADA'",
                      "select count(distinct ID) from servicos_periodicos",
                      "select count(*) from servicos_periodicos where CODCLIENTE in ('000007', "
                      "'000008') and ID > 1"}),
              QStringLiteral("2 3 2"));
}

} // namespace
