/*
 * Turns the file names the program uses into paths for a case-sensitive file system. There are two
 * roots, the program folder and the base folder, and the second falls back to the first or is
 * resolved against it. Both end in a slash, so they are joined to the rest by plain concatenation,
 * and the result goes through resolveNoCase, which compares it with what is on disk.
 */
#include "platform/os/paths.h"

#include "platform/os/registry.h"

#include <QDir>
#include <QFileInfo>

namespace kd::os {

namespace {

QString withSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

QString sDiretorioAplicacao()
{
    const QString home = qEnvironmentVariable("KARDOMIR_HOME");
    if (!home.isEmpty())
        return withSlash(QDir::cleanPath(QDir(home).absolutePath()));
    // Works before any QCoreApplication exists.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    // The canonical path follows the /proc link, so a program started through a symbolic link gets
    // the folder of the real executable.
    return withSlash(QFileInfo(exe.canonicalFilePath()).absolutePath());
}

QString baseFolder()
{
    const QString configured = Registry()
                                   .readString(QStringLiteral("\\Software\\Varentis\\Kardomir"),
                                               QStringLiteral("PastaBase"))
                                   .trimmed();
    if (configured.isEmpty())
        return sDiretorioAplicacao();
    // An absolute setting stays as it is; a relative one goes under the program folder, so "dados"
    // with "/opt/k/" gives "/opt/k/dados/".
    return withSlash(QDir::cleanPath(QDir(sDiretorioAplicacao()).absoluteFilePath(configured)));
}

QString programPath(const QString &relative)
{
    QString r = relative;
    r.replace(u'\\', u'/');
    while (r.startsWith(u'/'))
        r.remove(0, 1);
    return resolveNoCase(sDiretorioAplicacao() + r);
}

QString varentisPath(const QString &windowsPath)
{
    QString p = windowsPath;
    p.replace(u'\\', u'/');
    static const QString prefix = QStringLiteral("C:/Varentis");
    // The slash in the second test keeps "C:/Varentis2/x" from passing as the base folder.
    if (p.compare(prefix, Qt::CaseInsensitive) == 0
        || p.startsWith(prefix + u'/', Qt::CaseInsensitive)) {
        // Skips the prefix and its slash, 12 characters; for the bare prefix nothing is left and
        // the base folder itself results.
        return resolveNoCase(baseFolder() + p.mid(prefix.size() + 1));
    }
    if (p.size() >= 2 && p.at(1) == u':' && p.at(0).isLetter())
        p.remove(0, 2);
    return resolveNoCase(p);
}

QString resolveNoCase(const QString &path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith(u'/');
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    bool matching = true;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i);
        const QString dir = current.isEmpty() ? QStringLiteral(".") : current;
        if (matching && !QFileInfo::exists(withSlash(current) + part)) {
            const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                            | QDir::Hidden);
            // If no entry matches, this stays false and the remaining components are appended as
            // given, since there is no folder to look them up in.
            matching = false;
            for (const QString &e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    part = e;
                    matching = true;
                    break;
                }
            }
        }
        current = current.isEmpty() ? part : withSlash(current) + part;
    }
    if (path.endsWith(u'/'))
        current = withSlash(current);
    return current;
}

} // namespace kd::os
