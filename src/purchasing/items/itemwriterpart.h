#pragma once

// What the item form adds to a note, written by the note's writer in its unit of work:
// product updates, price records and the brand group, the supplier's code, lot stock,
// grid rows and cell stock, serials and the yield split (movements 16 and 15). Side stocks
// move by differences from the note as stored, so a changed item moves only what changed
// and a removed item (or note) takes its quantity back.

#include "purchasing/note/purchasenotewriter.h"

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::purchasing::items {

PurchaseNoteWriter::Part itemWriterPart(db::Connection &connection,
                                        PurchaseNoteWriter::CodeSource codes);

// Adds the part to a writer.
void installItemPart(PurchaseNoteWriter &writer, db::Connection &connection,
                     PurchaseNoteWriter::CodeSource codes);

inline QString soldSerialRefusal()
{
    return QStringLiteral("Esta nota possui seriais vendidos ou baixados! Impossível excluir.");
}

// The yield lot number: the counter's code zero-filled to 10 digits.
QString yieldLot(const QString &code);

} // namespace kd::purchasing::items
