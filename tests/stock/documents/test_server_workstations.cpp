/*
 * Drives separate workstation processes against one server database and then reads the tables to
 * see what they left behind. The fixture adds a coffee product with a balance of 10, and start()
 * launches a process for a named task and waits for its "ready". The tests steer a process by the
 * words they send and the lines it answers, so each tell() and says() must follow the order of
 * that exchange.
 */
#include "../../sales/servercatalogue.h"
#include "../../sales/terminalprocess.h"
#include "platform/db/query.h"
#include "support/rows.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kd::testing::ChildWorkstation;

class DocumentsOnTheServer : public kd::testing::ServerCatalogueTest
{
protected:
    void SetUp() override
    {
        ServerCatalogueTest::SetUp();
        // A skip raised in the base SetUp() only returns from that function, so this one has to
        // stop by itself before it touches the connection.
        if (IsSkipped())
            return;
        kd::db::Connection &db = m_database->connection();
        kd::testing::product(QStringLiteral("000010"), QStringLiteral("CAFE"))
            .set(QStringLiteral("SITUACAO"), 0)
            .insert(db);
        kd::testing::setBalance(db, QStringLiteral("000010"), 10);
    }

    // A workstation started on the task, once it says it is ready.
    std::unique_ptr<ChildWorkstation> start(const QString &task)
    {
        auto p = std::make_unique<ChildWorkstation>(QStringLiteral(STOCK_DOCUMENTS_WORKSTATION),
                                                    m_database->params(), QStringList{task});
        // An EXPECT is used because an ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(p->says(), QStringLiteral("ready"));
        return p;
    }

    QVariant scalar(const QString &sql) { return kd::db::scalar(m_database->connection(), sql); }
};

TEST_F(DocumentsOnTheServer, AWorkstationKilledWhileFinalisingLeavesNoTrace)
{
    std::unique_ptr<ChildWorkstation> p = start(QStringLiteral("finalise"));
    p->tell("go");
    // Waiting for this line puts the kill after the work has begun; killed earlier, the process
    // would leave nothing behind whatever finalising did.
    ASSERT_EQ(p->says(), QStringLiteral("row 1"));
    ASSERT_TRUE(p->kill());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from c000032")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from c000096")).toInt(), 0);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = '000010'"))
            .toDouble(),
        10);
}

TEST_F(DocumentsOnTheServer, TwoWorkstationsGeneratingOnePeriodWriteOneBook)
{
    std::unique_ptr<ChildWorkstation> first = start(QStringLiteral("generate"));
    std::unique_ptr<ChildWorkstation> second = start(QStringLiteral("generate"));
    first->tell("go");
    second->tell("go");
    QStringList answers;
    for (ChildWorkstation *p : {first.get(), second.get()}) {
        answers << p->says();
        ASSERT_TRUE(p->ends());
        EXPECT_EQ(p->exitCode(), 0) << p->errors().toStdString();
    }
    // Either process may win the period, so the answers are sorted before they are compared.
    answers.sort();
    EXPECT_EQ(answers, (QStringList{QStringLiteral("generated 1"), QStringLiteral("refused")}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from inventario")).toInt(), 1);
}

} // namespace
