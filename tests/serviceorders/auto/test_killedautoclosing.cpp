// The workshop's closing on the test Firebird server, by a workstation run as a process and
// killed (SIGKILL) at each step of its unit of work: the order stays open and none of the
// closing's rows is left; let go, it writes the credit and its two instalments only.
#include "../../sales/servercatalogue.h"
#include "../../sales/terminalprocess.h"
#include "platform/db/query.h"
#include "support/documentrows.h"

#include <QDate>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

class AutoClosingOnServer : public kd::testing::ServerCatalogueTest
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
                 "insert into c000007 (CODIGO, NOME) values ('000007', 'JOSE CLIENTE')"});
        kd::testing::ServiceOrderRows(db(), QStringLiteral("000124"))
            .dated(QDate(2026, 3, 9))
            .customer(QStringLiteral("000007"))
            .attendant(QStringLiteral("000001"))
            .state(QString::fromUtf8("ABERTA - Executando Serviços"), 3)
            .set(QStringLiteral("COMBUSTIVEL"), QStringLiteral("DIESEL"))
            .service(QStringLiteral("000100"), QStringLiteral("REVISAO GERAL"), 200)
            .insert();
    }

    QString state()
    {
        QStringList out;
        QSqlQuery q = kd::db::exec(
            db(), QStringLiteral("select (select count(*) from c000044), (select count(*) from "
                                 "c000049), st, combustivel from c000051 where codigo = "
                                 "'000124'"));
        if (q.next())
            out << q.value(0).toString() << q.value(1).toString() << q.value(2).toString()
                << q.value(3).toString().trimmed();
        return out.join(u' ');
    }

    // Runs the workstation to `stopAt`; killed there unless it is "none".
    QString run(const QString &stopAt)
    {
        // The closing workstations read an order and a customer after the step; empty lines
        // leave their own.
        return kd::testing::firstWordOf(QStringLiteral(AUTO_WORKSTATION), m_database->params(),
                                        {stopAt, QString(), QString()});
    }
};

TEST_F(AutoClosingOnServer, AKilledClosingLeavesTheOrderOpenAndNothingWritten)
{
    for (const char *step : {"cash", "sale", "movements", "os", "services", "products"}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(run(QString::fromLatin1(step)), QStringLiteral("step"));
        EXPECT_EQ(state(), QStringLiteral("0 0 3 DIESEL"));
    }
    EXPECT_EQ(run(QStringLiteral("none")), QStringLiteral("done"));
    EXPECT_EQ(state(), QStringLiteral("1 2 4 DIESEL"));
    QSqlQuery rows = kd::db::exec(db(), QStringLiteral("select codigo, valor_original from "
                                                       "c000049 order by codigo"));
    QStringList codes;
    while (rows.next())
        codes << rows.value(0).toString() + u'|' + QString::number(rows.value(1).toDouble());
    EXPECT_EQ(codes,
              (QStringList{QStringLiteral("000124s01|100"), QStringLiteral("000124s02|100")}));
    QSqlQuery cash = kd::db::exec(db(), QStringLiteral("select movimento, valor from c000044"));
    ASSERT_TRUE(cash.next());
    EXPECT_EQ(cash.value(0).toInt(), 19);
    EXPECT_DOUBLE_EQ(cash.value(1).toDouble(), 200.0);
}

} // namespace
