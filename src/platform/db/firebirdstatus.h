#pragma once

// Reading the status vector of the Firebird client API, for the few places that call the
// API directly (creating databases, DDL with a real rollback, the backup service).

#include <QString>

#include <ibase.h>

namespace kd::db {

// The engine's messages of a status vector, one per separator.
QString firebirdStatusText(const ISC_STATUS *status, QChar separator = QLatin1Char('\n'));

// True when the status vector holds an error.
inline bool firebirdFailed(const ISC_STATUS *status)
{
    return status[0] == 1 && status[1] != 0;
}

} // namespace kd::db
