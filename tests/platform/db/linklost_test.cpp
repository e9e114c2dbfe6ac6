// A server that goes away under an open connection, on both engines (each on a server of the
// test's own): the work in flight fails as a lost connection and is not stored, the next unit
// of work opens the link again, and while the server is away the connection asks whether to
// try again.
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/killableserver.h"
#include "support/missing.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kd::db::Connection;
using kd::db::Error;

int rows(const kd::db::ConnectionParams &params)
{
    Connection other(QStringLiteral("other"), params);
    other.open();
    return kd::db::scalar(other, QStringLiteral("select count(*) from t")).toInt();
}

class LinkLost : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        QString reason;
        try {
            m_server = kd::testing::KillableServer::start(GetParam(), &reason);
            if (!m_server)
                KARDOMIR_MISSING(reason);
            m_params = m_server->createDatabase(QStringLiteral("linklost"), [](Connection &c) {
                kd::db::exec(c, QStringLiteral("create table t (n integer)"));
            });
        } catch (const Error &error) {
            FAIL() << qPrintable(error.text());
        }
        m_connection = std::make_unique<Connection>(QStringLiteral("station"), m_params);
        m_connection->open();
        m_connection->setOnReconnected([this] { ++m_reconnected; });
    }

    void insert(int n)
    {
        kd::db::exec(*m_connection, QStringLiteral("insert into t (n) values (?)"), {n});
    }

    std::unique_ptr<kd::testing::KillableServer> m_server;
    kd::db::ConnectionParams m_params;
    std::unique_ptr<Connection> m_connection;
    int m_reconnected = 0;
};

TEST_P(LinkLost, WorkInFlightIsNotStoredAndTheNextUnitOfWorkConnectsAgain)
{
    {
        kd::db::Transaction work(*m_connection);
        insert(1);
        m_server->kill();
        try {
            insert(2);
            work.commit();
            FAIL() << "the work went through a killed server";
        } catch (const Error &error) {
            EXPECT_TRUE(error.isConnectionLost()) << qPrintable(error.engineText());
            EXPECT_EQ(error.text(), Error::linkLostText());
        }
    }
    EXPECT_FALSE(m_connection->inTransaction());
    m_server->startAgain();
    {
        kd::db::Transaction work(*m_connection);
        insert(3);
        work.commit();
    }
    EXPECT_EQ(m_reconnected, 1);
    EXPECT_EQ(rows(m_params), 1);
}

TEST_P(LinkLost, AServerRestartedWhileTheStationWasIdleIsFoundBeforeTheNextAction)
{
    insert(1);
    m_server->stop();
    m_server->startAgain();
    kd::db::Connection::setIdleProbeMs(0);
    insert(2);
    EXPECT_EQ(m_reconnected, 1);
    // Used a moment ago, it cannot know before it speaks: the first statement tells it. The
    // probe waits longer than any restart takes, however slow the machine is.
    kd::db::Connection::setIdleProbeMs(600'000);
    m_server->stop();
    m_server->startAgain();
    try {
        insert(3);
        ADD_FAILURE() << "a statement went through a link the server dropped";
    } catch (const Error &error) {
        EXPECT_TRUE(error.isConnectionLost()) << qPrintable(error.engineText());
    }
    kd::db::Connection::setIdleProbeMs(2000);
    insert(4);
    EXPECT_EQ(m_reconnected, 2);
    EXPECT_EQ(rows(m_params), 3);
}

TEST_P(LinkLost, WhileTheServerIsAwayEachActionAsksToTryAgain)
{
    int asked = 0;
    m_connection->setAskRetry([&](const Error &error) {
        ++asked;
        EXPECT_EQ(error.text(), Error::linkLostText());
        if (asked == 2)
            m_server->startAgain();
        // The first answer gives up; the second tries again once the server is back.
        return asked == 2;
    });
    m_server->kill();
    EXPECT_THROW(insert(1), Error); // the link is found lost
    EXPECT_THROW(insert(2), Error); // away: "no" to trying again
    EXPECT_EQ(asked, 1);
    insert(3); // asked again; the server answers on the second try
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(m_reconnected, 1);
    EXPECT_EQ(rows(m_params), 1);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, LinkLost, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("MariaDb") : std::string("Firebird");
                         });

} // namespace
