/*
 * Builds a database under a side name, fills it through SchemaUpdate and renames it into place
 * once complete. The order matters: close the connection, restore synchronous writes, flush the
 * file, rename it, then flush the folder.
 */
#include "frame/schema/freshdatabase.h"

#include "frame/schema/cityseed.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/firebirdfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kd::schema {

namespace {

// What the system still holds of a file (or of a folder's entries) goes to the disk.
void flushToDisk(const QString &path)
{
    // Read-only access is enough for fsync, and it is the only way a folder can be opened, so one
    // function serves both.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw db::Error(QStringLiteral("Could not open %1 to flush it").arg(path));
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    if (!flushed)
        throw db::Error(QStringLiteral("Could not flush %1 to the disk").arg(path));
}

} // namespace

QString freshDatabaseBuildPath(const QString &database)
{
    // Stays in the same folder as the final name, so the rename never crosses file systems.
    return database + QStringLiteral(".new");
}

void buildFreshDatabase(const db::ConnectionParams &params, const QString &citiesFile,
                        const std::function<void(const QString &)> &afterStatement)
{
    db::ConnectionParams side = params;
    side.database = freshDatabaseBuildPath(params.database);
    // Left by a build cut short: never opened by anything since.
    QFile::remove(side.database);
    db::createFirebirdDatabase(side);
    try {
        db::setFirebirdForcedWrites(side, false);
        {
            // The inner scope destroys the update and the connection before the write mode is
            // changed back and the file is renamed.
            db::Connection connection(QStringLiteral("fresh-database"), side);
            connection.open();
            SchemaUpdate update(connection.sql(), dialectOf(side.protocol));
            update.setCitiesFile(citiesFile.isEmpty() ? defaultCitiesFile() : citiesFile);
            if (afterStatement)
                update.setAfterStatement(afterStatement);
            update.run();
            connection.close();
        }
        // Before the first user writes anything, and before the file takes its name.
        db::setFirebirdForcedWrites(side, true);
        flushToDisk(side.database);
        // On POSIX the rename is a single step that replaces any file already at the target, so
        // call this only where no database is to be kept under that name.
        if (std::rename(QFile::encodeName(side.database).constData(),
                        QFile::encodeName(params.database).constData())
            != 0)
            throw db::Error(
                QStringLiteral("Não foi possível dar ao banco de dados novo o nome "
                               "\"%1\": %2.")
                    .arg(params.database, QString::fromLocal8Bit(std::strerror(errno))));
        // The new name is an entry in the folder, and without this flush a power cut could lose it
        // even though the file's contents are on the disk.
        flushToDisk(QFileInfo(params.database).absolutePath());
    } catch (...) {
        // After the rename the side name no longer exists, so if only the folder flush fails this
        // removes nothing and the finished database stays.
        QFile::remove(side.database);
        throw;
    }
}

} // namespace kd::schema
