#pragma once

#include <QString>

namespace kd::db {
struct ConnectionParams;
} // namespace kd::db

namespace kd::companies {

// A consistent copy of a Firebird database that may be open, taken by the engine's backup
// service and restored into a new file: never a copy of the file itself, whose pages change
// while it is open. Runs in this process for an embedded database, on the server otherwise.
// Throws kd::db::Error with the engine's text; the target is never replaced.
class DatabaseCopy
{
public:
    // source: how the database is reached (its user and password are used for the service);
    // target: the path of the new file, as the same engine sees it.
    static void copy(const db::ConnectionParams &source, const QString &target);

    // The two steps, for callers that keep the backup.
    static void backup(const db::ConnectionParams &source, const QString &backupFile);
    static void restore(const db::ConnectionParams &access, const QString &backupFile,
                        const QString &target);
};

} // namespace kd::companies
