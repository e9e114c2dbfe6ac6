/*
 * Picks the version names out of a server listing and finds the greatest by numeric value, so "10"
 * beats "9,5" although it sorts lower as text. The original folder names are kept, since a number
 * would lose their exact spelling.
 */
#include "frame/update/versionfolders.h"

#include <QLocale>

namespace kd::frame {

namespace {

double versionNumber(const QString &name, bool *ok)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return brazil.toDouble(name, ok);
}

} // namespace

bool versionFolders(const QList<kd::net::FtpEntry> &entries, QStringList *versions, QString *error)
{
    versions->clear();
    for (const kd::net::FtpEntry &entry : entries) {
        if (!entry.isDirectory)
            continue;
        bool ok = false;
        const double number = versionNumber(entry.name, &ok);
        if (!ok) {
            // The reason is optional, but the scan stops either way and *versions keeps the names
            // gathered before the bad one.
            if (error)
                *error = QStringLiteral("'%1' não é um número de versão válido").arg(entry.name);
            return false;
        }
        if (number > 0)
            versions->append(entry.name);
    }
    return true;
}

QString newestVersion(const QStringList &versions)
{
    QString newest;
    double best = 0;
    for (const QString &name : versions) {
        bool ok = false;
        const double number = versionNumber(name, &ok);
        // The first readable name is taken whatever its number; on a tie such as "5" and "5,0" the
        // earlier one stays.
        if (ok && (newest.isEmpty() || number > best)) {
            newest = name;
            best = number;
        }
    }
    return newest;
}

} // namespace kd::frame
