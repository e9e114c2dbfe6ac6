// Workstations saving NF-e on the database server: one killed (SIGKILL) after the header,
// after the items and after the receivables leaves nothing of the invoice and the counter
// where it was; two saving at once take two numbers.
#include "../../sales/servercatalogue.h"
#include "../../sales/terminalprocess.h"
#include "platform/db/query.h"
#include "support/missing.h"
#include "support/rows.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One workstation as a process of its own, since a SIGKILL can't be tried inside the test's
// process. It gets the connection and the step to stop at through its standard input and answers
// in lines.
class SavingWorkstation
{
public:
    SavingWorkstation(const kd::db::ConnectionParams &params, const QString &stopAt)
    {
        m_process.start(QStringLiteral(NFE_WORKSTATION), {});
        if (m_process.waitForStarted()) {
            m_process.write(kd::testing::terminalInput(params, {stopAt}));
            m_process.waitForBytesWritten();
        }
    }
    // The next line it says; its error output when it ends first.
    QString line()
    {
        // Waits for a whole line. The wait fails when the process has ended or stays silent for 60
        // seconds; the error output is then returned, so it appears in the failed comparison.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000))
                return QString::fromUtf8(m_process.readAllStandardError());
        }
        return QString::fromUtf8(m_process.readLine().trimmed());
    }
    void kill()
    {
        m_process.kill(); // no cleanup of any kind
        m_process.waitForFinished();
    }
    // Lets a process still at work end by itself first, as QProcess's own destructor would kill
    // it.
    ~SavingWorkstation() { m_process.waitForFinished(); }

private:
    QProcess m_process;
};

class KilledSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_database = kd::testing::serverCatalogue(&reason);
        if (!m_database)
            KARDOMIR_MISSING(reason);
        // The counter stands at 125: the next save takes that number and leaves 126.
        kd::testing::Row(QStringLiteral("C000004"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("COD_EMP"), 1)
            .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("local"))
            .set(QStringLiteral("NOTAFISCAL"), QStringLiteral("125"))
            .insert(db());
    }
    kd::db::Connection &db() { return m_database->connection(); }
    // The state of the database in one text: headers, items, payment rows, receivables, then the
    // branch's counter. A whole save from the start gives "1 2 1 1 126".
    QString rows()
    {
        QStringList counts;
        for (const char *sql : {"select count(*) from c000061", "select count(*) from c000062",
                                "select count(*) from c000061_1", "select count(*) from c000049",
                                "select trim(NOTAFISCAL) from c000004 where CODIGO = '000001'"})
            counts << kd::db::scalar(db(), QString::fromLatin1(sql)).toString();
        return counts.join(QLatin1Char(' '));
    }

    // Null when the server database can't be had; db() must not be called then.
    std::unique_ptr<kd::testing::ServerTestDatabase> m_database;
};

TEST_F(KilledSaveTest, AKilledSaveLeavesNothingAtAnyStep)
{
    for (const char *step : {"Header", "Items", "Receivables"}) {
        SCOPED_TRACE(step);
        SavingWorkstation workstation(m_database->params(), QString::fromLatin1(step));
        // The workstation says "step" once it has stopped there. Killing it before that line would
        // test some earlier moment.
        ASSERT_EQ(workstation.line(), QStringLiteral("step"));
        workstation.kill();
        EXPECT_EQ(rows(), QStringLiteral("0 0 0 0 125"));
    }
    // The same save without a stop goes through, so the zeros above come from the kills. It also
    // gets 000125, the number the three killed saves had not used up.
    SavingWorkstation whole(m_database->params(), QStringLiteral("none"));
    EXPECT_EQ(whole.line(), QStringLiteral("000125"));
    EXPECT_EQ(whole.line(), QStringLiteral("done"));
    EXPECT_EQ(rows(), QStringLiteral("1 2 1 1 126"));
}

// Both processes are started before either is read, so their saves can overlap. Which one gets
// 000125 is left open, hence the sort before comparing.
TEST_F(KilledSaveTest, TwoWorkstationsSavingAtOnceTakeTwoNumbers)
{
    SavingWorkstation first(m_database->params(), QStringLiteral("none"));
    SavingWorkstation second(m_database->params(), QStringLiteral("none"));
    QStringList numbers{first.line(), second.line()};
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("000125"), QStringLiteral("000126")}));
    EXPECT_EQ(first.line(), QStringLiteral("done"));
    EXPECT_EQ(second.line(), QStringLiteral("done"));
    // Twice the rows of a single save, and the counter moved by two.
    EXPECT_EQ(rows(), QStringLiteral("2 4 2 2 127"));
}

} // namespace
