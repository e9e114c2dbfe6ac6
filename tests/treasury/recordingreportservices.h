#pragma once

// The report services of a treasury report window under test: the templates of the source
// tree's runtime folder, each user-log line kept as "kind:text", no log-in, no look-up.

#include "registers/lookups/reportwindow.h"

#include <QStringList>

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
    bool authorise(const QString &, int) override { return false; }
    bool openForm(const QString &, QWidget *) override { return false; }

    QStringList log;
};

} // namespace kd::testing
