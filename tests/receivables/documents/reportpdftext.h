#pragma once

// The text of a PDF the receivables reports wrote, laid out as printed (pdftotext -layout).

#include <QProcess>
#include <QString>

namespace kd::testing {

inline QString reportPdfText(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(60000))
        return {};
    return QString::fromUtf8(text.readAllStandardOutput());
}

} // namespace kd::testing
