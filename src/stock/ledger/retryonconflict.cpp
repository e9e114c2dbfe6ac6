#include "stock/ledger/retryonconflict.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

namespace kd::stock {

namespace {

// Spread out so that the writers that met one another do not meet again at once.
void pause(int attempt)
{
    const int ceiling = std::min(attempt, 20) * 2000;
    QThread::usleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(ceiling)));
}

} // namespace

int retryOnConflict(db::Connection &connection, const std::function<void()> &work,
                    int maxAttempts)
{
    const bool joined = connection.inTransaction();
    for (int attempt = 1;; ++attempt) {
        try {
            db::Transaction transaction(connection);
            work();
            transaction.commit();
            return attempt - 1;
        } catch (const db::Error &error) {
            if (joined || !error.isUpdateConflict() || attempt >= maxAttempts)
                throw;
        }
        pause(attempt);
    }
}

} // namespace kd::stock
