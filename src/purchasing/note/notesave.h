#pragma once

// What "Gravar" checks and asks before the writer runs, and the totals it stores: every
// question comes before the unit of work opens. prepareSave() works on the caller's copy
// of the document, so that a refused or failed save leaves the window's document as it was.

#include "purchasing/note/purchasenote.h"

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::purchasing {

struct SaveVerdict
{
    bool proceed = false;
    // The control (by objectName) that gets the cursor when the save stops.
    QString focus;
};

// The checks in order (dates outside the year asked, model and dates required, a duplicate
// of a new note, company, supplier and number required, the typed totals against the
// computed ones), then the header's stored totals. A note with zero computed totals that
// the user lets through keeps its header values as typed.
SaveVerdict prepareSave(db::Connection &connection, PurchaseNote &note, const QDate &today);

// The two questions' texts: the products question shows TOTAL_PRODUTOS - CONF_TOTALPRODUTOS,
// the IPI question IPI - CONF_IPI.
QString productsQuestion(double difference);
QString ipiQuestion(double difference);

} // namespace kd::purchasing
