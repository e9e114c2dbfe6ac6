#pragma once

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::stock {

// Runs one whole unit of work in a transaction of its own on the connection and commits it.
// When it loses a race on a row ("update conflicts with concurrent update", a deadlock or a
// lock wait: kd::db::Error::isUpdateConflict; or two first movements of a product both
// creating its balance row) everything is rolled back and the work runs
// again from its start, after a short pause that grows with the attempts, at most
// `maxAttempts` times in all. The hot case is the balance row of a product that several
// workstations sell at once. `work` must therefore be repeatable: it reads what it needs
// inside the transaction and keeps no state from a failed attempt.
//
// Answers the conflicts met (0 when the first attempt went through). Other errors, and the
// conflict of the last attempt, are thrown as they came. Called while the connection is
// already inside a unit of work, the work joins it and is not retried: only the outer unit
// can be run again whole. The bound is generous: on Firebird a writer that waited for the
// row loses to the holder's commit, so while another workstation writes one unit after the
// other without a pause the waiting one may lose many times in a row before its turn.
int retryOnConflict(db::Connection &connection, const std::function<void()> &work,
                    int maxAttempts = 1000);

} // namespace kd::stock
