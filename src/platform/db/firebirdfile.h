#pragma once

namespace kd::db {

struct ConnectionParams;

// Creates an empty Firebird database (UTF8 default character set, 16 KiB pages) at
// params.database, in-process when params.host is empty, else on that server.
// Throws Error with the engine's text (for instance when the file exists).
void createFirebirdDatabase(const ConnectionParams &params);

// Drops (deletes) a Firebird database through the engine that owns it; used for databases
// a server created, whose files this process may not remove. Throws Error.
void dropFirebirdDatabase(const ConnectionParams &params);

// Turns the engine's synchronous writes of the database on or off (off only where losing the
// last commits on a power cut is acceptable: scratch and test databases). Throws Error.
void setFirebirdForcedWrites(const ConnectionParams &params, bool on);

} // namespace kd::db
