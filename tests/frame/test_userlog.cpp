/*
 * Checks that a message handed to the user log becomes a row of UCLog with its kind, its text and
 * the user who is logged in. The fixture logs the administrator in first, since the rows carry the
 * current user's id. The tests read the table directly with SQL and also cover a transaction that
 * is dropped and a table that is gone.
 */
#include "frame/userlog.h"

#include "platform/access/accesscontrol.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/qtprinters.h"
#include "support/testdatabase.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using kd::frame::UserLog;

class UserLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kd::access::AccessSettings settings;
        settings.hashIterations = 1000;
        m_access = std::make_unique<kd::access::AccessControl>(m_db.connection(), settings);
        m_access->initialise();
        ASSERT_TRUE(m_access->logIn(QStringLiteral("admin"), QStringLiteral("123456")));
    }

    // Declared before m_access, and so destroyed after it, because m_access is built on this
    // connection.
    kd::testing::TestDatabase m_db;
    std::unique_ptr<kd::access::AccessControl> m_access;
};

TEST_F(UserLogTest, WritesOneRowOfEachKind)
{
    UserLog log(*m_access);
    const QString name = QStringLiteral("JOSÉ DA SILVA");
    const QString messages[] = {QStringLiteral("Visualizou Relatório de Clientes"),
                                QStringLiteral("Incluiu Cliente - ") + name,
                                QStringLiteral("Alterou Cliente - ") + name,
                                QStringLiteral("Excluiu Cliente - ") + name};
    for (int kind = 0; kind < 4; ++kind)
        log.logUC(messages[kind], kind);

    // Sorting by NIVEL lines row n up with messages[n].
    QSqlQuery rows = kd::db::exec(m_db.connection(),
                                  QStringLiteral("SELECT NIVEL, MSG, IDUSER, APPLICATIONID "
                                                 "FROM UCLog ORDER BY NIVEL"));
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.value(0).toInt(), kind);
        EXPECT_EQ(rows.value(1).toString(), messages[kind]);
        EXPECT_EQ(rows.value(2).toInt(), m_access->currentUser().id);
        EXPECT_EQ(rows.value(3).toString(), QStringLiteral("Lumbra"));
    }
    // A fifth row would mean a message written twice, or a row left by the log-in in SetUp().
    EXPECT_FALSE(rows.next());
}

TEST_F(UserLogTest, RowFollowsTheCallersTransaction)
{
    UserLog log(*m_access);
    {
        kd::db::Transaction work(m_db.connection());
        // The row must vanish when work ends without a commit; a commit made inside logUC() would
        // leave a count of 1.
        log.logUC(QStringLiteral("Incluiu Cliente - X"), 1);
    } // not committed
    EXPECT_EQ(
        kd::db::scalar(m_db.connection(), QStringLiteral("SELECT COUNT(*) FROM UCLog")).toInt(),
        0);
}

TEST_F(UserLogTest, ASecondFailureGoesToTheCaller)
{
    // With the table gone a repeated attempt fails as well, so the error has to come out of
    // logUC().
    kd::db::exec(m_db.connection(), QStringLiteral("DROP TABLE UCLog"));
    UserLog log(*m_access);
    EXPECT_THROW(log.logUC(QStringLiteral("Incluiu Cliente - X"), 1), kd::db::Error);
}

} // namespace
