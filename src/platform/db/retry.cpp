/*
 * Repeats a unit of work until it commits, fails for another reason or runs out of attempts. Each
 * turn builds a fresh Transaction, whose destructor undoes an unfinished attempt before the catch
 * block decides whether to pause and go round again.
 */
#include "platform/db/retry.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

namespace kd::db {

namespace {

// Spread out so that the writers that met one another do not meet again at once.
void pause(int attempt)
{
    // The ceiling is in microseconds and grows up to attempt 20: the first wait is under 2 ms,
    // later ones at most just under 40 ms. Attempts count from 1, so the bound stays above zero.
    const int ceiling = std::min(attempt, 20) * 2000;
    QThread::usleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(ceiling)));
}

} // namespace

int retryOnLostRace(Connection &connection, const std::function<void()> &work, int maxAttempts,
                    const std::function<bool(const Error &)> &alsoLost)
{
    // Must be read before the Transaction below exists, because that one may itself open a
    // transaction and make the answer true.
    const bool joined = connection.inTransaction();
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction transaction(connection);
            work();
            // Inside the try, so a conflict reported at commit is judged like one raised by the
            // work.
            transaction.commit();
            // Success on the third attempt answers 2.
            return attempt - 1;
        } catch (const Error &error) {
            const bool lost = error.isUpdateConflict() || (alsoLost && alsoLost(error));
            // The limit is tested after an attempt, so the work runs once even when maxAttempts is
            // 1 or less. The bare throw passes the original error on unchanged.
            if (joined || !lost || attempt >= maxAttempts)
                throw;
        }
        // The Transaction has left its scope by now, so the wait does not happen inside it.
        pause(attempt);
    }
}

} // namespace kd::db
