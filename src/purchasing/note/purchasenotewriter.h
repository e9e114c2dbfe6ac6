#pragma once

// The one writer of purchase notes: the typed note, the NF-e imports and the item form's
// parts all reach the database through it. A save writes, in one kd::db::Transaction under
// stock::retryOnConflict: the header (insert or update), the items renumbered 001..., one
// kind-1 movement per item (found again by CODIGO = the item's CODLANCAMENTO), the note's
// payables (by CODNOTA = NUMERO and the supplier), and the parts added by other folders.
// A removal undoes all of it the same way. Errors: NoteRefused (duplicate note, an item
// without quantity) and kd::db::Error; either way nothing is written and the document is
// left as it was.

#include "purchasing/note/purchasenote.h"
#include "stock/ledger/movementrow.h"

#include <QPair>

#include <functional>

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::purchasing {

class PurchaseNoteWriter
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;
    enum class Step { Items, Movements, Payables };
    using StepHook = std::function<void(Step)>;

    // What another folder writes of a note in the same unit of work (grid quantities,
    // serials, lots, yield, product updates): run after the payables of a save, and before
    // the items go at a removal.
    struct Part
    {
        std::function<void(db::Transaction &, const PurchaseNote &)> save;
        std::function<void(db::Transaction &, const PurchaseNote &)> remove;
        // Run at a save before anything of the note is written: the part sees the note as
        // stored (to move side stocks by differences).
        std::function<void(db::Transaction &, const PurchaseNote &)> before;
    };

    PurchaseNoteWriter(db::Connection &connection, CodeSource codes);

    void addPart(Part part) { m_parts.append(std::move(part)); }
    void setStepHook(StepHook hook) { m_hook = std::move(hook); }

    // Writes the document. On success the document is the stored note: no longer new, its
    // payables with their codes, each item's CODLANCAMENTO that of its movement.
    void save(PurchaseNote &note);
    // Deletes the stored note: its movements (also those of its document code), its items'
    // grid quantities (the grid stock taken back), its items, its open payables and its row.
    void remove(const PurchaseNote &note);

    // The duplicate test: another note of this number, supplier and model.
    static bool duplicateExists(db::Connection &connection, const PurchaseNote &note);
    // The movement an item gets.
    static stock::MovementRow movementOf(const PurchaseNote &note, const PurchaseItem &item);

    // The refusal of a duplicate new note.
    static QString duplicateMessage()
    {
        return QStringLiteral("Já existe uma NOTA FISCAL cadastrada com este MODELO e o mesmo "
                              "NÚMERO para este FORNECEDOR!");
    }

private:
    void writeDocument(db::Transaction &tx, PurchaseNote &note);
    void writeHeader(const PurchaseNote &note);
    void writeItems(const PurchaseNote &note);
    struct MovementPlan
    {
        QList<QPair<QString, stock::MovementRow>> updates; // by CODIGO
        QList<stock::MovementRow> inserts;
        QStringList insertCodes;
    };
    // Finds each item's movement (giving an older note's items theirs) before anything of
    // the items is written; writes the plan afterwards.
    MovementPlan planMovements(PurchaseNote &note, const QStringList &removedMovements);
    void writeMovements(const MovementPlan &plan);
    void writePayables(db::Transaction &tx, PurchaseNote &note);
    void movePayables(db::Transaction &tx, const PurchaseNote &note);
    struct StoredKey
    {
        bool found = false;
        QString numero, fornecedor;
    };
    StoredKey storedKey(const QString &codigo);
    void takeBackGrid(const QString &codlancamento);
    void step(Step s);

    db::Connection &m_connection;
    CodeSource m_codes;
    StepHook m_hook;
    QList<Part> m_parts;
};

} // namespace kd::purchasing
