// A closing on the test Firebird server by a workstation run as a process and killed
// (SIGKILL) at each step of its unit of work leaves none of its rows.
#include "../../sales/servercatalogue.h"
#include "../../sales/terminalprocess.h"
#include "platform/db/query.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ClosingOnServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_database = kd::testing::serverCatalogue(&reason);
        if (!m_database)
            GTEST_SKIP() << reason.toStdString();
        for (const char *sql :
             {"update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) values "
              "('000001', 'CAIXA 1', '2026-03-10', 1) matching (CODIGO)",
              "update c000001 set PLANO_OS_AV = '1.10', PLANO_OS_AP = '1.20'",
              "insert into c000007 (CODIGO, NOME) values ('000007', 'JOSE CLIENTE')"})
            kd::db::exec(db(), QString::fromUtf8(sql));
    }

    kd::db::Connection &db() { return m_database->connection(); }

    // Cash rows, receivables, orders, services and periodic services.
    QString rows()
    {
        QStringList counts;
        for (const char *table :
             {"c000044", "c000049", "c000051", "c000053", "servicos_periodicos"})
            counts << kd::db::scalar(db(), QStringLiteral("select count(*) from ")
                                               + QString::fromLatin1(table))
                          .toString();
        return counts.join(QLatin1Char(' '));
    }

    // Runs the workstation to `stopAt`; killed there unless it is "none".
    QString run(const QString &stopAt)
    {
        QProcess process;
        process.start(QStringLiteral(CLOSING_WORKSTATION), {});
        if (!process.waitForStarted())
            return QStringLiteral("not started");
        process.write(kd::testing::terminalInput(m_database->params(), {stopAt}));
        process.waitForBytesWritten();
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(60000))
                return QString::fromUtf8(process.readAllStandardError());
        }
        const QString said = QString::fromUtf8(process.readLine().trimmed());
        process.kill(); // no cleanup of any kind
        process.waitForFinished();
        return said;
    }

    std::unique_ptr<kd::testing::ServerTestDatabase> m_database;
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

} // namespace
