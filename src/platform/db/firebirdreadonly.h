#pragma once

#include <QSqlDatabase>

namespace kd::db {

// Begins a READ ONLY transaction (snapshot, waiting) on a Firebird handle of Qt's driver.
// The driver starts every transaction with the engine's default parameters and takes none
// of ours, so the one call it makes to the client library is met here: while this runs,
// isc_start_transaction (exported by the program, see CMakeLists.txt) hands the engine
// read-only parameters. False when the transaction did not begin, or began without them
// (a program linked without the export): the caller must not take it for read-only then.
bool beginFirebirdReadOnly(QSqlDatabase &db);

} // namespace kd::db
