/*
 * Prepares files for the update tests and runs outside programs for them. Trouble is reported
 * through results, not exceptions: readFile() returns no bytes, run() returns false and sevenZip()
 * an empty path, so the tests have to check what they get.
 */
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kd::frame::test {

std::unique_ptr<QTemporaryDir> scratch(const QString &name)
{
    QString base = qEnvironmentVariable("KARDOMIR_TEST_TMP");
    if (base.isEmpty())
        base = QDir::tempPath();
    // QTemporaryDir makes only the last folder of its path, so the base must exist first.
    QDir().mkpath(base);
    return std::make_unique<QTemporaryDir>(base + u'/' + name + QStringLiteral("-XXXXXX"));
}

void writeFile(const QString &path, const QByteArray &bytes, const QDateTime &when)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(bytes);
    file.flush(); // a later write would set the time again
    if (when.isValid())
        file.setFileTime(when, QFileDevice::FileModificationTime);
}

// A missing file and an empty one give the same result.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QDateTime modified(const QString &path)
{
    return QFileInfo(path).lastModified();
}

QByteArray programBytes(const QString &version, const QByteArray &filler)
{
    // The zero byte after the version ends it; without it the filler would run on from the number.
    QByteArray bytes = filler;
    bytes.append('\0');
    bytes.append("KARDOMIR-FILE-VERSION:");
    bytes.append(version.toLatin1());
    bytes.append('\0');
    bytes.append(filler);
    return bytes;
}

bool run(const QString &program, const QStringList &arguments, QString *output,
         const QString &workingFolder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    // A program that does not start within 10 seconds or end within a further 60 counts as failed.
    const bool finished = process.waitForStarted(10000) && process.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString sevenZip()
{
    // The 7-Zip command is installed under either name; the first one found on the PATH is taken.
    for (const QString &name : {QStringLiteral("7z"), QStringLiteral("7zz")}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

} // namespace kd::frame::test
