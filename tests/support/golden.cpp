/*
 * Checks what tests produce in two ways: bytes against a golden file, and a workbook turned into
 * text by a Python process, from which single numbers can be picked. compareWithGolden() returns
 * its troubles as text for the caller to assert on, while readWorkbook() records them as gtest
 * failures that do not stop the test, and still returns what was printed.
 */
#include "support/golden.h"

#include "platform/textprint/golden.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace kd::testing {

bool updatingGoldens()
{
    // Unset or not a number reads as 0, which leaves the goldens alone.
    return qEnvironmentVariableIntValue("KARDOMIR_UPDATE_GOLDEN") == 1;
}

QString compareWithGolden(const QString &goldenPath, const QByteArray &actual,
                          const QString &artifactFolder)
{
    const QString name = QFileInfo(goldenPath).fileName();
    // Written before the comparison, so the output is there to look at whichever way it ends; a
    // copy that cannot be opened does not change the result.
    if (!artifactFolder.isEmpty()) {
        QDir().mkpath(artifactFolder);
        QFile copy(QDir(artifactFolder).filePath(name));
        if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
            copy.write(actual);
    }
    QFile golden(goldenPath);
    if (updatingGoldens()) {
        // A golden that does not exist yet is created, but its folder has to be there.
        if (!golden.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || golden.write(actual) != actual.size())
            return QStringLiteral("golden file %1 cannot be written").arg(goldenPath);
        return QString();
    }
    if (!golden.open(QIODevice::ReadOnly))
        return QStringLiteral("golden file %1 cannot be read").arg(goldenPath);
    return textprint::byteDiff(golden.readAll(), actual);
}

QString readWorkbook(const QString &path)
{
    // The script tests bool before int because Python counts True as an int. A date-time at
    // midnight prints as its date alone, and empty cells are left out, so a cell is found by its
    // column letter and not by its position.
    QProcess reader;
    // Debian's own interpreter, which holds python3-openpyxl.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral(
                      "import sys, datetime, openpyxl\n"
                      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "for row in ws.iter_rows():\n"
                      "    out = []\n"
                      "    for c in row:\n"
                      "        v = c.value\n"
                      "        if v is None: continue\n"
                      "        f = '' if c.number_format == 'General' else ' ' + c.number_format\n"
                      "        if isinstance(v, bool): t = 'S:' + str(v)\n"
                      "        elif isinstance(v, (int, float)): t = 'N:' + repr(float(v)) + f\n"
                      "        elif isinstance(v, (datetime.datetime, datetime.date, "
                      "datetime.time)):\n"
                      "            t = 'D:' + (v.isoformat() if not isinstance(v, "
                      "datetime.datetime) or v.time() != datetime.time(0) else "
                      "v.date().isoformat()) + f\n"
                      "        else: t = 'S:' + str(v)\n"
                      "        out.append(c.column_letter + '=' + t)\n"
                      "    print(' | '.join(out))\n"),
                  path});
    const bool finished = reader.waitForFinished(60000);
    EXPECT_TRUE(finished) << "openpyxl did not answer for " << path.toStdString();
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    return QString::fromUtf8(reader.readAllStandardOutput());
}

std::optional<double> workbookNumber(const QString &row, const QString &column)
{
    const QString prefix = column + QStringLiteral("=N:");
    for (const QString &cell : row.split(QStringLiteral(" | "))) {
        if (!cell.startsWith(prefix))
            continue;
        bool ok = false;
        // For column N, the cell "N=N:1234.5 #,##0.00" loses its prefix, then everything from the
        // first space on, which leaves 1234.5.
        const double value = cell.mid(prefix.size()).section(QLatin1Char(' '), 0, 0).toDouble(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

} // namespace kd::testing
