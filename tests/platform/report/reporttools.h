#pragma once

// Helpers of the report tests: sample rows, scratch files and the outside tools
// (pdftotext, zbarimg) that read what the engine wrote.
#include "platform/report/rowset.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kd::report::testing {

inline QString fixture(const QString &name)
{
    return QStringLiteral(KARDOMIR_FIXTURES "/report/") + name;
}

// A folder of its own for each test.
inline QString scratch(const QString &name)
{
    QString base = qEnvironmentVariable("KARDOMIR_TEST_TMP");
    if (base.isEmpty())
        base = QDir::tempPath() + "/kardomir-report-tests";
    const QString folder = base + "/report/" + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

inline QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page of a PDF.
inline QStringList pdfPages(const QString &pdf)
{
    QStringList pages = run("pdftotext", {"-layout", pdf, "-"}).split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Every symbol zbarimg finds in the picture, as "TYPE:data".
inline QStringList decode(const QImage &image, const QString &file)
{
    image.save(file);
    return run("zbarimg", {"-q", file}).split('\n', Qt::SkipEmptyParts);
}

// The bytes of the QR codes in a picture file, as read (zbar would guess their code page).
inline QByteArray decodeQrBytes(const QString &file)
{
    QProcess p;
    p.start("zbarimg", {"-q", "--raw", "-Sdisable", "-Sqrcode.enable", "-Sbinary", file});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// n customers: CODIGO "000001"..., NOME, CIDADE (three cities, in runs), LIMITE.
inline RowSet customers(int n)
{
    RowSet rows({"CODIGO", "NOME", "CIDADE", "LIMITE"});
    static const char *cities[] = {"ARACAJU", "BELEM", "CURITIBA"};
    for (int i = 1; i <= n; ++i) {
        rows.appendRow({QString::asprintf("%06d", i), QStringLiteral("CLIENTE %1").arg(i),
                        QString::fromLatin1(cities[(i - 1) * 3 / n]), 100.0 * i});
    }
    return rows;
}

inline RowSet oneRow(const QStringList &columns, const QVariantList &values)
{
    RowSet rows(columns);
    rows.appendRow(values);
    return rows;
}

} // namespace kd::report::testing
