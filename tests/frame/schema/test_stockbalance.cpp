/*
 * Drives the stock balance from both ends: first the C++ sign rule alone, then the database, where
 * rows of C000032 are inserted, changed and deleted by plain SQL and the balance is read back from
 * C000100. The tests only read C000100, so each figure they find there was put there by the
 * database itself. The parameterised suite runs once on Firebird and once on MariaDB, and each
 * test starts on an EngineDatabase that SetUp makes for it. The last test adds a second writer on
 * its own thread and a third connection that watches for the lock between the two.
 */
#include "enginedatabase.h"
#include "support/missing.h"

#include "frame/schema/schemaupdate.h"
#include "frame/schema/stockbalance.h"

#include "platform/db/connection.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kd::schema;
using namespace kd::schema::testing;

namespace {

// A listed code gives plus or minus the quantity, whatever the written value: code 2 turns 5 into
// -5 and code 99 turns it into 0. A code outside the table, such as 21 just above the last one or
// -1 below the first, gives back the written value, 1.5, untouched.
TEST(SignRule, GivesTheSignedQuantityOfEachMovementCode)
{
    struct Case
    {
        int code;
        double expected; // for a quantity of 5 and a written value of 1.5
    };
    const Case cases[] = {
        {0, 5},   {1, 5},   {3, 5},   {7, 5},   {8, 5},   {10, 5}, {12, 5},   {13, 5},
        {16, 5},  {2, -5},  {4, -5},  {5, -5},  {6, -5},  {9, -5}, {11, -5},  {14, -5},
        {15, -5}, {17, -5}, {18, -5}, {19, -5}, {20, -5}, {99, 0}, {21, 1.5}, {-1, 1.5},
    };
    for (const Case &c : cases) {
        // The cases share one expectation line, so the trace is what tells which code failed.
        SCOPED_TRACE(c.code);
        EXPECT_DOUBLE_EQ(movimentoEstoque(c.code, 5.0, 1.5), c.expected);
    }
}

// Whether another connection's INSERT into C000032 is waiting on a row lock, as the engine's
// own monitoring shows it to a third connection.
bool insertWaitsOnALock(Dialect dialect, QSqlDatabase watcher)
{
    QSqlQuery q(watcher);
    if (dialect == Dialect::Firebird) {
        // Each statement outside a transaction takes a fresh monitoring snapshot.
        q.exec("SELECT COUNT(*) FROM MON$STATEMENTS s"
               " JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = s.MON$STAT_ID"
               " WHERE s.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND s.MON$STATE = 1"
               " AND s.MON$SQL_TEXT STARTING WITH 'INSERT INTO C000032'"
               " AND r.MON$RECORD_WAITS > 0");
    } else {
        // The test account may not read InnoDB's lock tables; its own connections it may see.
        // The insert's trigger takes the balance row's lock inside the balance procedure.
        q.exec("SELECT COUNT(*) FROM information_schema.PROCESSLIST"
               " WHERE ID <> CONNECTION_ID() AND INFO LIKE 'CALL SP_ESTOQUE_MOVE(%'");
    }
    // A query that fails also has no next row, so an error reads as "not waiting" and the caller
    // simply polls again.
    return q.next() && q.value(0).toInt() > 0;
}

// What C000100 holds for one product and branch. The row count stands beside the sums because a
// duplicate row would not show in a single value read from the table.
struct Balance
{
    double entradas = 0;
    double saidas = 0;
    double atual = 0;
    int rows = 0;
};

class StockBalanceTest : public ::testing::TestWithParam<Dialect>
{
protected:
    // Runs before each test, so movement codes such as M1 can be used again from test to test.
    // When no database can be made, the pointer is null and the reason filled in by create is
    // passed on.
    void SetUp() override
    {
        QString reason;
        m_db = EngineDatabase::create(GetParam(), &reason, true);
        if (!m_db)
            KARDOMIR_MISSING(reason);
    }

    QSqlDatabase db() { return m_db->sql(); }

    // A movement written by statement, without its signed quantity.
    void move(const QString &code, const QString &product, int movimento, double qtde,
              const QVariant &branch = QStringLiteral("000001"),
              const QDateTime &when = QDateTime(QDate(2025, 3, 10), QTime(9, 0)))
    {
        // MOVIMENTO_ESTOQUE is left out of the column list, so any value found there later was
        // worked out by the database. The branch is bound as a variant so that a test can pass
        // NULL.
        run(db(),
            "INSERT INTO C000032 (CODIGO, CODPRODUTO, CODFILIAL, MOVIMENTO, QTDE, DATA)"
            " VALUES (?, ?, ?, ?, ?, ?)",
            {code, product, branch, movimento, qtde, when});
    }

    // The comparison with = never matches a NULL branch, so rows without a branch have to be
    // looked up with IS NULL instead.
    Balance balance(const QString &product, const QString &branch = QStringLiteral("000001"))
    {
        Balance b;
        b.rows = scalar(db(),
                        "SELECT COUNT(*) FROM C000100 WHERE CODPRODUTO = ? AND CODFILIAL = ?",
                        {product, branch})
                     .toInt();
        // A column name cannot be bound as a parameter, so it is put into the text, while product
        // and branch stay bound.
        const QString sql = QStringLiteral(
            "SELECT %1 FROM C000100 WHERE CODPRODUTO = ? AND CODFILIAL = ?");
        b.entradas = scalar(db(), sql.arg("ENTRADAS"), {product, branch}).toDouble();
        b.saidas = scalar(db(), sql.arg("SAIDAS"), {product, branch}).toDouble();
        b.atual = scalar(db(), sql.arg("ESTOQUE_ATUAL"), {product, branch}).toDouble();
        return b;
    }

    std::unique_ptr<EngineDatabase> m_db;
};

TEST_P(StockBalanceTest, MovementsMoveTheBalanceByTheSignRule)
{
    move("M1", "000010", 0, 10); // in
    move("M2", "000010", 1, 5);  // in
    move("M3", "000010", 3, 2);  // in
    move("M4", "000010", 2, 4);  // out
    move("M5", "000010", 4, 1);  // out
    move("M6", "000010", 99, 7); // no stock effect

    // Entries are 10 + 5 + 2 = 17 and exits 4 + 1 = 5, which leaves 12. M6 adds to neither side.
    Balance b = balance("000010");
    EXPECT_EQ(b.rows, 1);
    EXPECT_DOUBLE_EQ(b.entradas, 17);
    EXPECT_DOUBLE_EQ(b.saidas, 5);
    EXPECT_DOUBLE_EQ(b.atual, 12);
    EXPECT_DOUBLE_EQ(
        scalar(db(), "SELECT MOVIMENTO_ESTOQUE FROM C000032 WHERE CODIGO = 'M4'").toDouble(), -4);
    EXPECT_DOUBLE_EQ(
        scalar(db(), "SELECT MOVIMENTO_ESTOQUE FROM C000032 WHERE CODIGO = 'M6'").toDouble(), 0);

    // An update has to take back the old quantity before it adds the new one: exits go 5 - 4 + 6 =
    // 7, and 17 - 7 leaves 10.
    run(db(), "UPDATE C000032 SET QTDE = 6 WHERE CODIGO = 'M4'");
    b = balance("000010");
    EXPECT_DOUBLE_EQ(b.saidas, 7);
    EXPECT_DOUBLE_EQ(b.atual, 10);

    // The quantity of 5 changes sides: entries fall from 17 to 12 and exits rise from 7 to 12, so
    // the balance drops by twice the quantity, from 10 to 0.
    run(db(), "UPDATE C000032 SET MOVIMENTO = 2 WHERE CODIGO = 'M2'"); // purchase becomes sale
    b = balance("000010");
    EXPECT_DOUBLE_EQ(b.entradas, 12);
    EXPECT_DOUBLE_EQ(b.saidas, 12);
    EXPECT_DOUBLE_EQ(b.atual, 0);

    // Deleting M1 takes its 10 out of the entries, 12 - 10 = 2, and M6 had nothing to give back.
    // The balance may go below zero, 2 - 12 = -10, and its row stays.
    run(db(), "DELETE FROM C000032 WHERE CODIGO IN ('M1', 'M6')");
    b = balance("000010");
    EXPECT_DOUBLE_EQ(b.entradas, 2);
    EXPECT_DOUBLE_EQ(b.saidas, 12);
    EXPECT_DOUBLE_EQ(b.atual, -10);
    EXPECT_EQ(b.rows, 1);
}

TEST_P(StockBalanceTest, BalanceIsKeptPerProductAndBranch)
{
    move("M1", "000010", 1, 8, QStringLiteral("000001"));
    move("M2", "000010", 1, 3, QStringLiteral("000002"));
    move("M3", "000011", 2, 1, QStringLiteral("000001"));
    // A variant built from the type alone is a null string, which is bound as SQL NULL and not as
    // an empty text.
    move("M4", "000012", 1, 4, QVariant(QMetaType(QMetaType::QString))); // no branch

    EXPECT_DOUBLE_EQ(balance("000010", "000001").atual, 8);
    EXPECT_DOUBLE_EQ(balance("000010", "000002").atual, 3);
    EXPECT_DOUBLE_EQ(balance("000011", "000001").atual, -1);
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM C000100 WHERE CODPRODUTO = '000012'"
                           " AND CODFILIAL IS NULL")
                  .toInt(),
              1);
    // In SQL, NULL = NULL is not true, so a balance row looked up by plain equality would be
    // missed here and a second one inserted. The count of 1 rules that out.
    move("M5", "000012", 1, 1, QVariant(QMetaType(QMetaType::QString)));
    EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM C000100 WHERE CODPRODUTO = '000012'").toInt(), 1);

    // A movement moved to another branch takes its quantity along.
    run(db(), "UPDATE C000032 SET CODFILIAL = '000002' WHERE CODIGO = 'M1'");
    // The 8 of M1 leaves the first branch at 0 and joins the 3 already in the second, giving 11.
    EXPECT_DOUBLE_EQ(balance("000010", "000001").atual, 0);
    EXPECT_DOUBLE_EQ(balance("000010", "000002").atual, 11);
}

TEST_P(StockBalanceTest, LastEntryAndExitDatesFollowTheMovements)
{
    const QDateTime early(QDate(2025, 1, 5), QTime(8, 0));
    const QDateTime late(QDate(2025, 2, 7), QTime(17, 30, 0, 250));
    // The latest entry is written first, so a rule that just kept the date of the last statement
    // would end on an earlier one.
    move("M1", "000010", 1, 5, QStringLiteral("000001"), late);
    move("M2", "000010", 1, 5, QStringLiteral("000001"), early);
    move("M3", "000010", 2, 1, QStringLiteral("000001"), early);
    // Within the same second, yet earlier.
    move("M4", "000010", 1, 5, QStringLiteral("000001"), late.addMSecs(-100));

    const QString sql("SELECT %1 FROM C000100 WHERE CODPRODUTO = '000010'");
    // M4 lies at 17:30:00.150 and M1 at 17:30:00.250, so the right answer needs milliseconds both
    // in the stored value and in the comparison. The exit date follows the exits alone and stays
    // at the January date.
    EXPECT_EQ(scalar(db(), sql.arg("ULTIMA_ENTRADA")).toDateTime(), late);
    EXPECT_EQ(scalar(db(), sql.arg("ULTIMA_SAIDA")).toDateTime(), early);
}

TEST_P(StockBalanceTest, TwoWorkstationsMovingANewProductAtOnceKeepOneTrueBalanceRow)
{
    const kd::db::ConnectionParams params = m_db->connection().params();
    // The transaction stays open after the insert, so the new balance row is not yet committed
    // when the second writer asks for the same product and branch.
    m_db->connection().begin();
    move("M1", "000050", 1, 5);

    // Atomic because the main thread polls it while the other thread sets it; the flag below is
    // touched by the other thread alone.
    std::atomic<bool> finished{false};
    bool written = false;
    std::thread other([&] {
        // Opened inside the thread because a Qt database connection may only be used by the thread
        // that created it.
        kd::db::Connection second(QStringLiteral("second_workstation"), params);
        second.open();
        second.begin();
        QSqlQuery q(second.sql());
        q.prepare("INSERT INTO C000032 (CODIGO, CODPRODUTO, CODFILIAL, MOVIMENTO, QTDE)"
                  " VALUES ('M2', '000050', '000001', 1, 3)");
        // Can block here until the first transaction ends, since both movements belong to the same
        // balance row.
        written = q.exec();
        q.finish();
        if (written)
            second.commit();
        else
            second.rollback();
        finished = true;
    });
    // The first commits once the second is held by its lock (or has already given up).
    kd::db::Connection watcher(QStringLiteral("lock_watcher"), params);
    watcher.open();
    QDeadlineTimer deadline(30000);
    // The finished flag is tested first, so the engine is no longer asked once the second writer
    // has ended. The deadline of 30 seconds keeps a missed lock from hanging the test.
    while (!finished && !insertWaitsOnALock(GetParam(), watcher.sql()) && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_FALSE(deadline.hasExpired()) << "the second workstation neither waited nor ended";
    // Has to come before the join: the other thread may be waiting for a lock that only this
    // commit releases, and joining first would leave each waiting for the other.
    m_db->connection().commit();
    other.join();
    ASSERT_TRUE(finished);

    // The second writer either waited and added to the row, or failed as a whole (to be
    // retried); never a second row, never a lost quantity.
    const Balance b = balance("000050");
    EXPECT_EQ(b.rows, 1);
    // The sum covers both outcomes: 5 + 3 = 8 when the second movement was written, 5 when it was
    // rolled back. The balance must agree with whichever movements are there.
    const double moved = scalar(db(), "SELECT SUM(MOVIMENTO_ESTOQUE) FROM C000032"
                                      " WHERE CODPRODUTO = '000050'")
                             .toDouble();
    EXPECT_DOUBLE_EQ(b.entradas, moved);
    EXPECT_DOUBLE_EQ(b.atual, moved);
}

// The engine's name becomes the suffix of each test's name, where googletest takes only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, StockBalanceTest,
                         ::testing::Values(Dialect::Firebird, Dialect::MariaDb),
                         [](const auto &info) { return std::string(engineName(info.param)); });

} // namespace
