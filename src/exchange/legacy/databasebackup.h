#pragma once

#include "platform/db/connection.h"

#include <QString>

namespace kd::exchange::legacy {

// A copy of an embedded database file, made while it is in use: the engine is told to hold
// its writes apart (nbackup's lock) while the file is copied, so the copy is consistent.
// Returns the copy's path in `folder`; throws kd::Error when no copy could be made.
QString backupEmbeddedDatabase(const db::ConnectionParams &params, const QString &folder);

} // namespace kd::exchange::legacy
