// A workstation killed (SIGKILL) in the middle of an invoice's local cancellation leaves the
// invoice, its receivables, movements, grid cell and serial as they were.
#include "../../sales/servercatalogue.h"
#include "../../sales/terminalprocess.h"
#include "platform/db/query.h"
#include "support/documentrows.h"
#include "support/missing.h"
#include "support/rows.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs an invoice cancellation in a separate process, kills that process at a chosen step and
// checks that the database rows read the same as before. The fixture seeds one invoice with its
// linked rows, and the workstation class starts the child, passes it the connection and the step
// to stop at, and reads its answers by line. The test must read the child's line before killing
// it, as that line shows the step was reached. A last run without a stop shows that the same
// cancellation does change the rows.
class CancellingWorkstation
{
public:
    CancellingWorkstation(const kd::db::ConnectionParams &params, const QString &stopAt)
    {
        m_process.start(QStringLiteral(CANCELLING_WORKSTATION), {});
        if (m_process.waitForStarted()) {
            m_process.write(kd::testing::terminalInput(params, {stopAt}));
            m_process.waitForBytesWritten();
        }
    }
    // Loops because output can arrive with a line still incomplete. The 60 seconds apply to each
    // wait, not to the whole call. On a timeout or an ended process it returns the child's error
    // output, so the failed comparison shows the cause.
    QString line()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000))
                return QString::fromUtf8(m_process.readAllStandardError());
        }
        return QString::fromUtf8(m_process.readLine().trimmed());
    }
    void kill()
    {
        m_process.kill();
        // The process must be gone before the test reads the rows again.
        m_process.waitForFinished();
    }
    // Lets a run that was not killed end by itself, since destroying a running QProcess kills it.
    ~CancellingWorkstation() { m_process.waitForFinished(); }

private:
    QProcess m_process;
};

class KilledCancellationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_database = kd::testing::serverCatalogue(&reason);
        if (!m_database)
            KARDOMIR_MISSING(reason);
        using kd::testing::Row;
        kd::testing::product(QStringLiteral("000030"), QStringLiteral("CAMISA")).insert(db());
        exec("insert into c000021 (CODIGO, CODPRODUTO, ESTOQUE) values ('000100', '000030', 8)");
        exec("insert into c000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) values ('000200', "
             "'000030', 'SN-1', 2)");
        kd::testing::movement(QStringLiteral("M00001"), QStringLiteral("000030"), 2, 2)
            .insert(db());
        kd::testing::InvoiceRows(db(), QStringLiteral("000001"))
            .number(QStringLiteral("000120"))
            .nfeState(3)
            .set(QStringLiteral("BAIXA_ESTOQUE"), QStringLiteral("S"))
            .set(QStringLiteral("INDPRES"), 1)
            .item(QStringLiteral("000030"), 2.0, 0)
            .itemSet(QStringLiteral("CODIGO"), QStringLiteral("I00001"))
            .itemSet(QStringLiteral("CODGRADE"), QStringLiteral("000100"))
            .itemSet(QStringLiteral("SERIAL"), QStringLiteral("SN-1"))
            .itemSet(QStringLiteral("CODLANCAMENTO"), QStringLiteral("M00001"))
            .insert();
        kd::testing::instalment(QStringLiteral("R00001"), QStringLiteral("000001"), 100)
            .set(QStringLiteral("CODVENDA"), QStringLiteral("NF000001"))
            .insert(db());
    }
    void exec(const char *sql) { kd::db::exec(db(), QString::fromLatin1(sql)); }
    kd::db::Connection &db() { return m_database->connection(); }
    QString rows()
    {
        QStringList values;
        // The order of the queries fixes the order of the values in the expected string.
        for (const char *sql : {"select SITUACAO from c000061", "select count(*) from c000062",
                                "select count(*) from c000032", "select count(*) from c000049",
                                "select ESTOQUE from c000021", "select SITUACAO from c000022"})
            values << kd::db::scalar(db(), QString::fromLatin1(sql)).toString();
        return values.join(QLatin1Char(' '));
    }

    std::unique_ptr<kd::testing::ServerTestDatabase> m_database;
};

TEST_F(KilledCancellationTest, AKilledCancellationChangesNothing)
{
    const QString before = rows();
    for (const char *step : {"receivables", "stock"}) {
        SCOPED_TRACE(step);
        CancellingWorkstation workstation(m_database->params(), QString::fromLatin1(step));
        ASSERT_EQ(workstation.line(), QStringLiteral("step"));
        workstation.kill();
        EXPECT_EQ(rows(), before);
    }
    // No step is named "none", so this run goes through to "done".
    CancellingWorkstation whole(m_database->params(), QStringLiteral("none"));
    EXPECT_EQ(whole.line(), QStringLiteral("done"));
    // The stock cell goes from 8 to 10 as the item's quantity of 2 returns, and the serial goes
    // from 2 to 1.
    EXPECT_EQ(rows(), QStringLiteral("2 1 0 0 10 1"));
}

} // namespace
