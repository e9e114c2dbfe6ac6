/*
 * Creates the load files and moves them through their two names. writePart or copyPart answers the
 * path of a ".001" file, and that path goes to finish, which renames it to ".cga" once nothing
 * more is to be written.
 */
#include "exchange/terminals/loadfile.h"

#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kd::exchange::terminals::loadfile {

namespace {

QString pathOf(const QString &folder, const QString &name, const char *extension)
{
    return QDir(folder).filePath(name + QLatin1String(extension));
}

} // namespace

bool folderReachable(const QString &folder)
{
    const QFileInfo info(folder);
    // An empty path is refused explicitly because QDir takes it for the current directory.
    if (folder.isEmpty() || !info.isDir() || !info.isReadable() || !info.isExecutable())
        return false;
    QDir dir(folder);
    return dir.exists() && dir.isReadable();
}

bool nameTaken(const QString &folder, const QString &name)
{
    return QFileInfo::exists(pathOf(folder, name, ".001"))
           || QFileInfo::exists(pathOf(folder, name, ".cga"));
}

QString writePart(const QString &folder, const QString &name, const QStringList &records)
{
    // All records are gathered first, so that a single write can be checked against the full size.
    // The 150 bytes per record only spare reallocations.
    QByteArray bytes;
    bytes.reserve(records.size() * 150);
    for (const QString &r : records) {
        bytes += text::toWindows1252(r);
        bytes += "\r\n";
    }
    const QString path = pathOf(folder, name, ".001");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw LoadFileError(file.errorString() + QStringLiteral(": ") + path);
    // QFile buffers its writes, so a full disk may show only at the flush. The reason is kept
    // before closing can clear it, and the partial file is removed.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.close();
        QFile::remove(path);
        throw LoadFileError(why + QStringLiteral(": ") + path);
    }
    file.close();
    return path;
}

QString copyPart(const QString &source, const QString &folder, const QString &name)
{
    const QString path = pathOf(folder, name, ".001");
    return QFile::copy(source, path) ? path : QString();
}

QString finishedPath(const QString &partPath)
{
    QString path = partPath;
    // A path without ".001" keeps its whole name, so "a.txt" becomes "a.txt.cga".
    if (path.endsWith(QLatin1String(".001")))
        path.chop(4);
    return path + QStringLiteral(".cga");
}

bool finish(const QString &partPath)
{
    return QFile::rename(partPath, finishedPath(partPath));
}

} // namespace kd::exchange::terminals::loadfile
