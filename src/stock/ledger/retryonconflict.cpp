#include "stock/ledger/retryonconflict.h"

#include "platform/db/error.h"
#include "platform/db/retry.h"

namespace kd::stock {

namespace {

// A product moved for the first time by two workstations at once: the balance trigger of
// the second meets the first one's new row in the balance key (on Firebird a duplicate in
// "UX_C000100_PRODUTO_FILIAL", which its snapshot cannot see to update).
bool balanceRowRace(const db::Error &error)
{
    return error.engineText().contains(QLatin1String("UX_C000100_PRODUTO_FILIAL"));
}

} // namespace

int retryOnConflict(db::Connection &connection, const std::function<void()> &work, int maxAttempts)
{
    return db::retryOnLostRace(connection, work, maxAttempts, balanceRowRace);
}

} // namespace kd::stock
