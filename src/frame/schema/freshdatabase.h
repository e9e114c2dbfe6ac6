#pragma once

#include <QString>

#include <functional>

namespace kd::db {
struct ConnectionParams;
} // namespace kd::db

namespace kd::schema {

// The name under which a new embedded database is built before it takes its own.
QString freshDatabaseBuildPath(const QString &database);

// Makes a new embedded Firebird database at params.database with the whole catalogue. The file
// is built under a side name with the engine's synchronous writes off (a schema build writes
// thousands of small pages, each of which would wait for the disk), then, once whole, gets its
// synchronous writes back, is flushed to the disk and only then takes its own name. A start
// cut short (killed, power cut) leaves at most the side file, which the next build removes and
// makes again: a database under its own name is always whole. afterStatement is called after
// each statement of the build. Throws SchemaError from the update, db::Error from the engine
// or the file system; on any error the side file is removed.
void buildFreshDatabase(const db::ConnectionParams &params, const QString &citiesFile = {},
                        const std::function<void(const QString &)> &afterStatement = {});

} // namespace kd::schema
