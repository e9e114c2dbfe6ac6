/*
 * Lets two threads credit the same account at the same time on a server database, then checks that
 * the balance equals the opening balance plus the sum of the movement rows. Each thread owns its
 * connection, number source and writer; they share only the database and the failure counter. Each
 * credit is a transaction of its own, repeated on conflict, so an update lost between the threads
 * would show as a balance below the sum.
 */
#include "support/missing.h"
#include "treasury/bank/bankmovementwriter.h"

#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "stock/ledger/retryonconflict.h"
#include "support/testdatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Each workstation its own thread with its own connections, as two programs would be.
void creditManyTimes(const kd::db::ConnectionParams &params, int count, double amount,
                     std::atomic<int> &failures)
{
    // An exception that left the thread's function would end the whole test program, so an error
    // is turned into a test failure and counted here.
    try {
        kd::db::Connection connection(QStringLiteral("workstation"), params);
        connection.open();
        kd::frame::Codifica codes(params);
        kd::bank::BankMovementWriter writer(
            connection, [&codes](const QString &counter) { return codes.codifica(counter); });
        kd::bank::BankMovement credit;
        credit.account = QStringLiteral("000001");
        credit.date = QDateTime::currentDateTime();
        credit.amount = amount;
        credit.history = QStringLiteral("DEPOSITO");
        for (int i = 0; i < count; ++i) {
            // The transaction is made and committed inside the repeated call, so a new attempt
            // starts with a new transaction and a conflict raised by the commit is covered too.
            kd::stock::retryOnConflict(connection, [&] {
                kd::db::Transaction unitOfWork(connection);
                writer.write(unitOfWork, credit);
                unitOfWork.commit();
            });
        }
    } catch (const kd::Error &error) {
        ADD_FAILURE() << error.text().toStdString();
        ++failures;
    }
}

TEST(BankTwoWorkstations, CreditingOneAccountAtOnceKeepsTheBalanceTheSumOfItsRows)
{
    QString reason;
    std::unique_ptr<kd::testing::ServerTestDatabase> database
        = kd::testing::ServerTestDatabase::create(
            &reason, QStringLiteral("catalogue"), [](kd::db::Connection &c) {
                kd::schema::updateSchema(c, {}, kd::schema::ReferenceLists::Left);
            });
    if (!database)
        KARDOMIR_MISSING(reason);
    kd::db::Connection &db = database->connection();
    kd::db::exec(db, QStringLiteral("INSERT INTO C000041 (CODIGO, CONTA, CODBANCO, SALDO) "
                                    "VALUES ('000001', '4455-1', '001', 250)"));

    constexpr int kCredits = 1000;
    std::atomic<int> failures = 0;
    // std::thread copies its arguments; std::ref is what makes both threads count into the same
    // atomic.
    std::thread one(creditManyTimes, database->params(), kCredits, 1.0, std::ref(failures));
    std::thread two(creditManyTimes, database->params(), kCredits, 2.5, std::ref(failures));
    one.join();
    two.join();
    // Checked only after both joins, because a fatal assertion returns from the test and
    // destroying a thread not yet joined ends the program.
    ASSERT_EQ(failures, 0);

    EXPECT_EQ(kd::db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM C000042")).toInt(),
              2 * kCredits);
    const double sum
        = kd::db::scalar(db, QStringLiteral("SELECT SUM(VALOR) FROM C000042")).toDouble();
    // 1000 credits of 1.0 and 1000 of 2.5 make 3500, and with the opening 250 the balance must be
    // 3750. Both amounts are exact in binary, so adding them up brings no rounding error.
    EXPECT_DOUBLE_EQ(sum, kCredits * 3.5);
    EXPECT_DOUBLE_EQ(kd::db::scalar(db, QStringLiteral("SELECT SALDO FROM C000041")).toDouble(),
                     250 + sum);
}

} // namespace
