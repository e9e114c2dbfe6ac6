/*
 * Writes lines to a text log and reads the file back to check their form, the restart at 3000
 * lines and the reporting of failures. Each test has its own folder, and log() makes a new object
 * on the same path for every write, so the file is what connects one write to the next. The clock
 * is fixed, which lets whole lines be compared. The last test goes through Qt's logging instead,
 * with TextLogWarnings passing on the program's own warnings.
 */
#include "frame/textlog.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <gtest/gtest.h>

using kd::frame::TextLog;
using kd::frame::TextLogError;

namespace {

// One-digit day, month, hour, minute and second, so that the expected stamps also show the zero
// padding.
const QDateTime kNow(QDate(2025, 3, 7), QTime(9, 5, 3));

class TextLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath())
                + QStringLiteral("/textlog-")
                + QString::fromLatin1(
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Cleared before the test and not after it, so what a failed run wrote can still be looked
        // at. The test's name in the path keeps the tests apart.
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        m_path = m_dir + QStringLiteral("/logMANAGER.txt");
    }
    TextLog log() const
    {
        return TextLog(m_path, [] { return kNow; });
    }
    // Fills the file directly, without TextLog, with old stamps that are easy to tell from the
    // lines under test.
    void writeLines(int count) const
    {
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (int i = 0; i < count; ++i)
            f.write(QByteArray("[01/01/2025 00:00:00] : linha ") + QByteArray::number(i) + "\n");
    }
    // Splitting text that ends with a line break leaves an empty last item. It is checked and
    // removed, so the list holds just the log lines.
    QStringList lines() const
    {
        QFile f(m_path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList all = QString::fromLatin1(f.readAll()).split(u'\n');
        EXPECT_EQ(all.takeLast(), QString()); // ends with a line break
        return all;
    }

    QString m_dir;
    QString m_path;
};

} // namespace

TEST_F(TextLogTest, LinesBeginWithTheTimeStampInBrackets)
{
    log().Logtxt(QStringLiteral("Sistema iniciado"));
    // A line break inside the message becomes one space, so that an entry takes exactly one line
    // of the file.
    log().Logtxt(QStringLiteral("segunda\r\nlinha"));
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("[07/03/2025 09:05:03] : Sistema iniciado"),
                                    QStringLiteral("[07/03/2025 09:05:03] : segunda linha")}));
}

TEST_F(TextLogTest, RestartsAfterThreeThousandLines)
{
    writeLines(2999);
    log().Logtxt(QStringLiteral("a 3000a"));
    QStringList all = lines();
    ASSERT_EQ(all.size(), 3000);
    EXPECT_EQ(all.front(), QStringLiteral("[01/01/2025 00:00:00] : linha 0"));
    EXPECT_EQ(all.back(), QStringLiteral("[07/03/2025 09:05:03] : a 3000a"));

    log().Logtxt(QStringLiteral("nova"));
    EXPECT_EQ(
        lines(),
        (QStringList{
            QStringLiteral("[07/03/2025 09:05:03] : Limite de Linhas Atingido! Limpando log..."),
            QStringLiteral("[07/03/2025 09:05:03] : nova")}));
}

TEST_F(TextLogTest, AFileThatCannotBeWrittenIsReported)
{
    // The folder in this path does not exist, and the log does not create it, so the file cannot
    // be opened.
    const TextLog blocked(m_dir + QStringLiteral("/sem-pasta/logMANAGER.txt"),
                          [] { return kNow; });
    EXPECT_THROW(blocked.Logtxt(QStringLiteral("x")), TextLogError);
}

TEST_F(TextLogTest, DefaultFileIsInTheProgramFolder)
{
    const QByteArray saved = qgetenv("KARDOMIR_HOME");
    qputenv("KARDOMIR_HOME", m_dir.toUtf8());
    // A check that does not end the test on failure, so the variable is put back either way. It is
    // process-wide and would otherwise affect later tests.
    EXPECT_EQ(TextLog().filePath(), m_dir + QStringLiteral("/logMANAGER.txt"));
    if (saved.isEmpty())
        qunsetenv("KARDOMIR_HOME");
    else
        qputenv("KARDOMIR_HOME", saved);
}

TEST_F(TextLogTest, TheProgramsWarningsReachTheLogAndOthersDoNot)
{
    {
        // The inner block limits the object's life, so that the warning after it shows the
        // forwarding has stopped.
        const kd::frame::TextLogWarnings warnings(m_path);
        QLoggingCategory engine("kardomir.db.engine");
        QLoggingCategory other("qt.sql.other");
        qCWarning(engine).noquote() << "Error reading data from the connection.";
        qCWarning(other).noquote() << "not ours";
        qCDebug(engine).noquote() << "a debug line";
    }
    // Gone with the object: nothing more is written.
    qCWarning(QLoggingCategory("kardomir.db.engine")).noquote() << "after";
    const QStringList written = lines();
    // One of four messages is kept: the others have a foreign category, a lower level, or come too
    // late.
    ASSERT_EQ(written.size(), 1);
    // No clock is passed to the object, so the comparison leaves the time stamp out and starts at
    // its closing bracket.
    EXPECT_TRUE(written[0].endsWith(
        QStringLiteral("] : kardomir.db.engine: Error reading data from the connection.")))
        << qPrintable(written[0]);
}
