#pragma once

#include <functional>

namespace kd::db {

class Connection;
class Error;

// Runs one whole unit of work in a transaction of its own on the connection and commits it.
// When it loses a race on a row (Error::isUpdateConflict: an update conflict, a deadlock or a
// lock wait; or whatever `alsoLost` names) everything is rolled back and the work runs again
// from its start, after a short pause that grows with the attempts, at most `maxAttempts`
// times in all. `work` must therefore be repeatable: it reads what it needs inside the
// transaction and keeps no state from a failed attempt.
//
// Answers the conflicts met (0 when the first attempt went through). Other errors, and the
// conflict of the last attempt, are thrown as they came. Called while the connection is
// already inside a unit of work, the work joins it and is not retried: only the outer unit
// can be run again whole. The bound is generous: on Firebird a writer that waited for a row
// loses to the holder's commit, so while another workstation writes one unit after the other
// without a pause the waiting one may lose many times in a row before its turn.
int retryOnLostRace(Connection &connection, const std::function<void()> &work,
                    int maxAttempts = 1000,
                    const std::function<bool(const Error &)> &alsoLost = {});

} // namespace kd::db
