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

// A product moved for the first time by two workstations at once: the balance trigger of
// the second meets the first one's new row in the balance key (on Firebird a duplicate in
// "UX_C000100_PRODUTO_FILIAL", which its snapshot cannot see to update). Run again, the
// work finds the row and adds to it.
bool lostRace(const db::Error &error)
{
    return error.isUpdateConflict()
           || error.text().contains(QLatin1String("UX_C000100_PRODUTO_FILIAL"));
}

} // namespace

int retryOnConflict(db::Connection &connection, const std::function<void()> &work, int maxAttempts)
{
    const bool joined = connection.inTransaction();
    for (int attempt = 1;; ++attempt) {
        try {
            db::Transaction transaction(connection);
            work();
            transaction.commit();
            return attempt - 1;
        } catch (const db::Error &error) {
            if (joined || !lostRace(error) || attempt >= maxAttempts)
                throw;
        }
        pause(attempt);
    }
}

} // namespace kd::stock
