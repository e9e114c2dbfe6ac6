// Two stations started at the same instant after a crash, each a process of its own on the
// tests' Firebird server (or MariaDB): both clear the leftover log-ons of their machine and log
// in at once, over and over; both always get in.
#include "../../sales/terminalprocess.h"
#include "platform/access/accesscontrol.h"
#include "platform/db/query.h"
#include "support/missing.h"
#include "support/testdatabase.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LogonStation
{
public:
    explicit LogonStation(const kd::db::ConnectionParams &params)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(ACCESS_LOGON_STATION), {});
        m_process.waitForStarted();
        m_process.write(kd::testing::terminalInput(params));
        m_process.waitForBytesWritten();
    }
    ~LogonStation()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }
    void go() { m_process.write("go\n"); }
    void flush() { m_process.waitForBytesWritten(); }
    std::string next()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000))
                return "(silent)";
        }
        return m_process.readLine().trimmed().toStdString();
    }

private:
    QProcess m_process;
};

TEST(ConcurrentLogon, TwoStationsStartingTogetherOverLeftoverLogonsBothGetIn)
{
    QString reason;
    std::unique_ptr<kd::testing::ServerTestDatabase> database
        = kd::testing::ServerTestDatabase::create(&reason);
    if (!database)
        KARDOMIR_MISSING(reason);
    kd::db::Connection &db = database->connection();
    kd::access::AccessSettings settings;
    settings.hashIterations = 1000;
    kd::access::AccessControl(db, settings).initialise();

    LogonStation first(database->params());
    LogonStation second(database->params());
    ASSERT_EQ(first.next(), "ready");
    ASSERT_EQ(second.next(), "ready");
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // The sessions a crash left behind, besides the log-ons of the round before.
        for (int i = 0; i < 3; ++i)
            kd::db::exec(db,
                         QStringLiteral("insert into UCTabUsersLogged (UCIdLogon, UCIdUser, "
                                        "UCApplicationId, UCMachineName, UCData) "
                                        "values (?, 1, 'Lumbra', 'CAIXA-LOJA', '20261228080000')"),
                         {QStringLiteral("crash-%1-%2").arg(round).arg(i)});
        // Both waiting on their line: written together, they start at once.
        first.go();
        second.go();
        first.flush();
        second.flush();
        EXPECT_EQ(first.next(), "in");
        EXPECT_EQ(second.next(), "in");
    }
}

} // namespace
