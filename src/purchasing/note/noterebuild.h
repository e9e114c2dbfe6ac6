#pragma once

// A stored note without items whose stock entries are still there (NUMERONOTA, the supplier
// in CODCLIENTE, CUPOM_MODELO and the issue date) gets its items back from them, in one unit
// of work of its own; each rebuilt item's CODLANCAMENTO is its entry's CODIGO, so that the
// next save finds the entry again instead of adding one.

#include "purchasing/note/purchasenote.h"

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::purchasing {

// Answers how many items were written (0: none, or the note has items).
int rebuildItemsFromMovements(db::Connection &connection,
                              const std::function<QString(const QString &)> &codes,
                              const PurchaseNote &note);

} // namespace kd::purchasing
