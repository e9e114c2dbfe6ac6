#pragma once

// The report windows' services for a bench: templates from the source tree's runtime/, no
// log, no rights, no other window.

#include "registers/lookups/reportwindow.h"

#include <QString>

namespace kd::bench {

class QuietReportServices : public lookups::ReportServices
{
public:
    QString programFolder() const override
    {
        return QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
    }
    void writeUserLog(const QString &, int) override {}
    bool authorise(const QString &, int) override { return false; }
    bool openForm(const QString &, QWidget *) override { return false; }
};

} // namespace kd::bench
