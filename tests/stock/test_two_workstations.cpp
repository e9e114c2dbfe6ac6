/*
 * Sells one product from two processes at once on the same server database, then checks that its
 * movements and balance add up. The test creates the database, the product and its opening
 * balance, and drives each process over standard input and output: nine lines of parameters go in,
 * "ready" comes back, "go" starts the sales and "conflicts N" ends them. The final checks read the
 * tables over the test's own connection, after both processes have exited.
 */
#include "frame/schema/schemaupdate.h"
#include "platform/db/query.h"
#include "support/missing.h"
#include "support/rows.h"
#include "support/testdatabase.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

TEST(TwoWorkstations, SellingOneProductAtOnceLosesNoMovementAndNoUnitOfBalance)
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
    kd::testing::product(QStringLiteral("000010"), QStringLiteral("REFRIGERANTE")).insert(db);
    // The 2000 units cover the 2 x 500 sold, so the balance should never drop below 1000.
    kd::testing::setBalance(db, QStringLiteral("000010"), 2000);

    constexpr int kSales = 500;
    const kd::db::ConnectionParams &params = database->params();
    std::unique_ptr<QProcess> workstations[2];
    for (int i = 0; i < 2; ++i) {
        auto &p = workstations[i];
        p = std::make_unique<QProcess>();
        p->start(QStringLiteral(STOCK_WORKSTATION), {});
        ASSERT_TRUE(p->waitForStarted());
        // Same order as the readLine() calls in the workstation's main(); a line added or moved
        // here must change there too. The last one, W1 or W2, prefixes the note codes, so the two
        // runs share none.
        const QStringList lines{params.protocol,
                                params.host,
                                QString::number(params.port),
                                params.database,
                                params.user,
                                params.password,
                                QStringLiteral("000010"),
                                QString::number(kSales),
                                QStringLiteral("W%1").arg(i + 1)};
        p->write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        ASSERT_TRUE(p->waitForBytesWritten());
    }
    // Both connected before either starts selling.
    for (auto &p : workstations) {
        // waitForReadyRead() may return with only part of a line, so this repeats until a whole
        // one is in; each wait has its own 60 s.
        while (!p->canReadLine())
            ASSERT_TRUE(p->waitForReadyRead(60000)) << p->readAllStandardError().toStdString();
        ASSERT_EQ(p->readLine().trimmed(), QByteArray("ready"));
    }
    for (auto &p : workstations) {
        p->write("go\n");
        ASSERT_TRUE(p->waitForBytesWritten());
    }
    int conflicts = 0;
    for (auto &p : workstations) {
        ASSERT_TRUE(p->waitForFinished(600000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        ASSERT_TRUE(out.startsWith(QLatin1String("conflicts "))) << out.toStdString();
        // The prefix is ten characters long, so "conflicts 37" adds 37.
        conflicts += out.mid(10).toInt();
    }
    std::cout << "[ conflicts met and retried: " << conflicts << " ]" << std::endl;
    ::testing::Test::RecordProperty("conflicts", conflicts);

    EXPECT_EQ(kd::db::scalar(db, QStringLiteral("select count(*) from c000032"
                                                " where CODPRODUTO = '000010' and MOVIMENTO = 2"))
                  .toInt(),
              2 * kSales);
    // Counted over the whole table: two sales given the same code would bring this below 1000.
    EXPECT_EQ(
        kd::db::scalar(db, QStringLiteral("select count(distinct CODIGO) from c000032")).toInt(),
        2 * kSales);
    EXPECT_EQ(kd::db::scalar(db, QStringLiteral("select count(*) from c000100"
                                                " where CODPRODUTO = '000010'"))
                  .toInt(),
              1);
    // 2000 - 1000 leaves 1000; an update lost between the two processes would leave more.
    EXPECT_DOUBLE_EQ(kd::db::scalar(db, QStringLiteral("select ESTOQUE_ATUAL from c000100"
                                                       " where CODPRODUTO = '000010'"))
                         .toDouble(),
                     2000 - 2 * kSales);
    EXPECT_DOUBLE_EQ(kd::db::scalar(db, QStringLiteral("select SAIDAS from c000100"
                                                       " where CODPRODUTO = '000010'"))
                         .toDouble(),
                     2 * kSales);
}

} // namespace
