// Two workstations numbering invoices of one branch at once, each inside its own unit of
// work on the database server: the second waits for the first and takes the number after it,
// whether the first kept the proposal or typed its own.
#include "../../sales/servercatalogue.h"
#include "../../sales/terminalprocess.h"
#include "platform/db/query.h"
#include "support/rows.h"

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

class ConcurrentNumbering : public ServerCatalogueTest
{
protected:
    void SetUp() override
    {
        ServerCatalogueTest::SetUp();
        if (IsSkipped())
            return;
        Row(QStringLiteral("C000004"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("COD_EMP"), 1)
            .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("local"))
            .set(QStringLiteral("NOTAFISCAL"), QStringLiteral("57"))
            .insert(db());
    }

    QString numbersAndCounter()
    {
        QStringList out;
        QSqlQuery q = db::exec(db(), QStringLiteral("select NUMERO from c000061 order by NUMERO"));
        while (q.next())
            out << q.value(0).toString().trimmed();
        out << db::scalar(db(), QStringLiteral("select trim(NOTAFISCAL) from c000004")).toString();
        return out.join(QLatin1Char(' '));
    }
};

TEST_F(ConcurrentNumbering, TheSecondWorkstationWaitsAndTakesTheNumberAfterTheFirst)
{
    struct Case
    {
        const char *typedByFirst;
        const char *first, *second, *stored;
    };
    const Case cases[] = {
        {"", "000057", "000058", "000057 000058 59"},
        // A typed number moves the counter past it: the other workstation never gets it.
        {"200", "000200", "000201", "000200 000201 202"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typedByFirst);
        db::exec(db(), QStringLiteral("delete from c000061"));
        db::exec(db(), QStringLiteral("update c000004 set NOTAFISCAL = '57'"));
        ChildWorkstation first(QStringLiteral(NUMBERING_WORKSTATION), m_database->params(),
                               {QString::fromLatin1(c.typedByFirst)});
        // The first holds its number inside its open unit of work.
        ASSERT_EQ(first.says(), QString::fromLatin1(c.first));
        // The second proposes the counter as committed (57) and waits on the branch's lock.
        ChildWorkstation second(QStringLiteral(NUMBERING_WORKSTATION), m_database->params(),
                                {QString()});
        first.letGo();
        EXPECT_EQ(first.says(), QString::fromLatin1(c.first));
        EXPECT_EQ(first.says(), QStringLiteral("done"));
        ASSERT_EQ(second.says(), QString::fromLatin1(c.second));
        second.letGo();
        EXPECT_EQ(second.says(), QString::fromLatin1(c.second));
        EXPECT_EQ(second.says(), QStringLiteral("done"));
        EXPECT_EQ(numbersAndCounter(), QString::fromLatin1(c.stored));
    }
}

} // namespace
} // namespace kd::testing
