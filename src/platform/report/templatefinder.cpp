/*
 * Resolves a template name to a file by walking its path one part at a time and matching each part
 * against the folder's entries without regard to case. A bare name that is not found gets a second
 * try in the "rel" folder.
 */
#include "platform/report/templatefinder.h"

#include <QDir>
#include <QFileInfo>

namespace kd::report {

namespace {

// The entry of dir whose name matches without regard to case.
QString matchEntry(const QDir &dir, const QString &name, QDir::Filters filters)
{
    // An exact match saves listing the folder; this test does not apply the filters.
    if (QFileInfo::exists(dir.filePath(name)))
        return name;
    const QStringList entries = dir.entryList(filters | QDir::NoDotAndDotDot);
    for (const QString &e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    }
    return QString();
}

// Needs at least one part, since the last is taken as the file name and the rest as folders. Any
// folder that does not match ends the search with an empty text.
QString findIn(QDir dir, QStringList parts)
{
    const QString file = parts.takeLast();
    for (const QString &part : parts) {
        if (part == "." || part.isEmpty())
            continue;
        if (part == "..")
            return QString(); // templates live under the folder, never above it
        const QString entry = matchEntry(dir, part, QDir::Dirs);
        if (entry.isEmpty() || !dir.cd(entry))
            return QString();
    }
    QString base = file;
    // Both endings are four characters long and are tried in this order: "a.xml.fr3" becomes "a",
    // while "a.fr3.xml" becomes "a.fr3".
    for (const char *ending : {".fr3", ".xml"}) {
        if (base.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            base.chop(4);
    }
    const QString entry = matchEntry(dir, base + ".xml", QDir::Files);
    return entry.isEmpty() ? QString() : dir.filePath(entry);
}

} // namespace

QString findTemplate(const QString &folder, const QString &name)
{
    QString n = name.trimmed();
    n.replace('\\', '/');
    QStringList parts = n.split('/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    // Splitting dropped the leading slash of an absolute name, so its walk starts at the root
    // instead.
    const QDir dir(QDir::isAbsolutePath(n) ? QStringLiteral("/") : folder);
    QString found = findIn(dir, parts);
    // A name that brings its own folder is not looked for under "rel".
    if (found.isEmpty() && parts.size() == 1) {
        const QString rel = matchEntry(dir, "rel", QDir::Dirs);
        if (!rel.isEmpty())
            found = findIn(QDir(dir.filePath(rel)), parts);
    }
    return found;
}

QString missingTemplateMessage(const QString &name)
{
    return QStringLiteral("Modelo de relatório \"%1\" não encontrado.").arg(name);
}

} // namespace kd::report
