// Later deliveries of two workstations at once on the Firebird server, and one killed in the
// middle of its recording.
#include "../sales/servercatalogue.h"
#include "../sales/terminalprocess.h"
#include "platform/db/query.h"
#include "support/rows.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kd::testing::ChildWorkstation;

// Seeds a server database and drives separate workstation processes against it. The tests talk to
// each process in fixed words ("go", "inserted", "done"), so they can stop one in the middle of a
// transaction and look at the tables from outside.
class DeliveriesOnTheServer : public kd::testing::ServerCatalogueTest
{
protected:
    void SetUp() override
    {
        ServerCatalogueTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here before the database is used.
        if (IsSkipped())
            return;
        kd::db::Connection &db = m_database->connection();
        kd::db::exec(db, QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000001', "
                                        "'JOSE')"));
        for (const char *code : {"000010", "000011", "000012"})
            kd::testing::product(QString::fromLatin1(code), QStringLiteral("CAFE")).insert(db);
    }

    // Writes one sale line for customer 000001. The balance still to deliver is sold minus
    // delivered, so 10 and 4 leave 6.
    void sold(const QString &sale, const QString &product, double sold, double delivered)
    {
        const QDateTime day(QDate(2026, 12, 17), QTime(0, 0));
        kd::db::exec(m_database->connection(),
                     QStringLiteral("insert into c000115 (CODVENDA, CODPRODUTO, QTDE_VENDIDA, "
                                    "QTDE_ENTREGUE, CODCLIENTE, DATA_VENDA, DATA_ENTREGA) "
                                    "values (?, ?, ?, ?, '000001', ?, ?)"),
                     {sale, product, sold, delivered, day, day});
    }

    // A workstation started on the task, once it says it is ready.
    std::unique_ptr<ChildWorkstation> start(const QString &task)
    {
        auto p = std::make_unique<ChildWorkstation>(QStringLiteral(DELIVERY_WORKSTATION),
                                                    m_database->params(), QStringList{task});
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. A failed start is recorded and the test goes on.
        EXPECT_EQ(p->says(), QStringLiteral("ready"));
        return p;
    }

    // Reads through the fixture's own connection, so it sees only what the workstations have
    // committed.
    QVariant scalar(const QString &sql) { return kd::db::scalar(m_database->connection(), sql); }
};

TEST_F(DeliveriesOnTheServer, TwoWorkstationsDeliveringTheSameBalanceDeliverItOnce)
{
    sold(QStringLiteral("000700"), QStringLiteral("000010"), 10, 4);
    std::unique_ptr<ChildWorkstation> first = start(QStringLiteral("deliver"));
    std::unique_ptr<ChildWorkstation> second = start(QStringLiteral("deliver"));
    // Both read a balance of 6; the first holds its inserts open while the second starts.
    first->tell("go");
    ASSERT_EQ(first->says(), QStringLiteral("inserted"));
    second->tell("go");
    // The result is dropped on purpose: whether the second workstation is blocked or has already
    // spoken, the code below takes either course.
    second->waitToSay(1500); // it waits on the customer's row
    first->letGo();
    EXPECT_EQ(first->says(), QStringLiteral("done"));
    // If it was blocked, its first word is already the refusal. If it says "inserted" first, it
    // must be released before it gives its final answer.
    QString answer = second->says();
    if (answer == QLatin1String("inserted")) { // it ran only after the first had committed
        second->letGo();
        answer = second->says();
    }
    EXPECT_EQ(answer, QStringLiteral("refused")) << second->errors().toStdString();
    for (ChildWorkstation *p : {first.get(), second.get()})
        ASSERT_TRUE(p->ends());
    // A later delivery is a row of its own with QTDE_VENDIDA 0. One such row of 6 gives 10 - (4 +
    // 6) = 0; a second one would bring the sum to -6.
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from c000115 where QTDE_VENDIDA = 0")).toInt(), 1);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select sum(QTDE_VENDIDA) - sum(QTDE_ENTREGUE) "
                                           "from c000115"))
                         .toDouble(),
                     0.0);
}

TEST_F(DeliveriesOnTheServer, AWorkstationKilledWhileRecordingLeavesNoRow)
{
    // Three sales with open balances of 6, 3 and 2 give the task several rows to record, so the
    // kill can fall between them.
    sold(QStringLiteral("000700"), QStringLiteral("000010"), 10, 4);
    sold(QStringLiteral("000701"), QStringLiteral("000011"), 3, 0);
    sold(QStringLiteral("000702"), QStringLiteral("000012"), 3, 1);
    std::unique_ptr<ChildWorkstation> p = start(QStringLiteral("kill"));
    p->tell("go");
    ASSERT_EQ(p->says(), QStringLiteral("row 2"));
    ASSERT_TRUE(p->kill());
    // Only the three seeded rows may remain. What the killed process had inserted was never
    // committed, so no other connection can see it.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from c000115")).toInt(), 3);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from c000115 where QTDE_VENDIDA = 0")).toInt(), 0);
}

} // namespace
