#pragma once

// The report services of a treasury report window under test: the templates of the source
// tree's runtime folder, each user-log line kept as "kind:text", each log-in asked kept as
// "text/level" and refused unless `authorised`, no look-up. Also where a test leaves its
// documents.

#include "registers/lookups/reportwindow.h"

#include <QDir>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace kd::testing {

class RecordingReportServices : public lookups::ReportServices
{
public:
    QString programFolder() const override
    {
        return QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
    }
    void writeUserLog(const QString &text, int kind) override
    {
        log << QStringLiteral("%1:%2").arg(kind).arg(text);
    }
    bool authorise(const QString &text, int level) override
    {
        asked << QStringLiteral("%1/%2").arg(text).arg(level);
        return authorised;
    }
    bool openForm(const QString &, QWidget *) override { return false; }

    QStringList log;
    QStringList asked;
    bool authorised = false;
};

// build/test-artifacts/<suite>.<test>, emptied.
inline QString testArtifactFolder()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/%1.%2")
                               .arg(QString::fromLatin1(info->test_suite_name()),
                                    QString::fromLatin1(info->name()));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// The text of a PDF as pdftotext lays it out; the "fi" ligature of the fonts as two letters.
inline QString pdfText(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput())
        .replace(QChar(0xFB01), QStringLiteral("fi"));
}

} // namespace kd::testing
