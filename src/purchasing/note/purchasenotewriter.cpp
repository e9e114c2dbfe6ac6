/*
 * Stores or removes a whole purchase note, with its header, items, stock movements, grid
 * quantities and payables, in one transaction that is run again on a conflict. save() works on a
 * copy and hands it back after the commit, so a failed attempt leaves the caller's note as it was.
 * Within writeDocument() the order matters, because several steps read the old rows before later
 * ones overwrite or delete them. Stock goes through the ledger, and registered parts add their own
 * work before and after the main writes.
 */
#include "purchasing/note/purchasenotewriter.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"
#include "stock/ledger/ledger.h"
#include "stock/ledger/retryonconflict.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace kd::purchasing {

namespace {

// A value as its column stores it: money and quantities rounded to the column's decimals
// (halves away from zero), dates as timestamps.
QVariant stored(const QVariant &value, int decimals)
{
    // A null stays null; without this the rounding below would turn an empty amount into 0.
    if (!value.isValid() || value.isNull())
        return value;
    if (decimals >= 0)
        return text::Arredondar(decimals, value.toDouble());
    // The date becomes midnight at the start of that day, since the column holds a timestamp.
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    return value;
}

using Decimals = int (*)(const QString &);

// insert into <table> (<the row's columns of the fixed list>) values (?...), prepared once
// for each set of columns: the rows of one document mostly share theirs.
class RowInserter
{
public:
    // Keeps a reference to the column list, which must outlive the inserter; headerColumns() and
    // itemColumns() return lists that live as long as the program.
    RowInserter(db::Connection &connection, QString table, const QStringList &columns,
                Decimals decimals)
        : m_connection(connection)
        , m_table(std::move(table))
        , m_columns(columns)
        , m_decimals(decimals)
    {
    }
    ~RowInserter()
    {
        for (QSqlQuery &q : m_prepared)
            q.finish();
    }

    void insert(const ColumnRow &row)
    {
        QStringList names, marks;
        QVariantList values;
        for (const QString &column : m_columns) {
            // A column the row does not have is left out of the statement, so the database applies
            // its own default. One that is present but null is written as null.
            if (!row.has(column))
                continue;
            names << column;
            marks << QStringLiteral("?");
            values << stored(row.value(column), m_decimals(column));
        }
        // The joined names serve both as the cache key and as the column part of the SQL. They
        // follow the order of the fixed list, so rows with the same columns meet on one prepared
        // statement.
        const QString key = names.join(QStringLiteral(", "));
        auto it = m_prepared.find(key);
        if (it == m_prepared.end())
            it = m_prepared.insert(
                key, db::prepare(m_connection,
                                 QStringLiteral("insert into %1 (%2) values (%3)")
                                     .arg(m_table, key, marks.join(QStringLiteral(", ")))));
        db::bindAndExec(*it, values);
    }

private:
    db::Connection &m_connection;
    QString m_table;
    const QStringList &m_columns;
    Decimals m_decimals;
    QHash<QString, QSqlQuery> m_prepared;
};

struct StoredItem
{
    QString codigo, codlancamento;
};

} // namespace

PurchaseNoteWriter::PurchaseNoteWriter(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

// The hook runs after a stage has been written and before the commit, so an exception thrown from
// it ends the save uncommitted.
void PurchaseNoteWriter::step(Step s)
{
    if (m_hook)
        m_hook(s);
}

// The note's own code is excluded, so a note already stored does not count as its own duplicate.
// Number, supplier and model must all match.
bool PurchaseNoteWriter::duplicateExists(db::Connection &connection, const PurchaseNote &note)
{
    return db::scalar(connection,
                      QStringLiteral("select count(*) from C000087 where NUMERO = ? and "
                                     "CODFORNECEDOR = ? and MODELO = ? and CODIGO <> ?"),
                      {note.numero(), note.fornecedor(),
                       note.header.text(QStringLiteral("MODELO")), note.codigo()})
               .toInt()
           > 0;
}

stock::MovementRow PurchaseNoteWriter::movementOf(const PurchaseNote &note,
                                                  const PurchaseItem &item)
{
    stock::MovementRow row;
    // A purchase unit may hold several stock units: 2 boxes with FRACAO 12 enter as 24. A fraction
    // of zero or less counts as 1.
    const double fracao = item.number(QStringLiteral("FRACAO"));
    const double qtde = item.number(QStringLiteral("QTDE")) * (fracao > 0 ? fracao : 1.0);
    if (!(qtde > 0))
        throw NoteRefused(
            QStringLiteral("Item %1 sem quantidade!").arg(item.text(QStringLiteral("ITEM"))));
    row.codnota = note.movementDocument();
    row.numeronota = note.numero();
    row.codproduto = item.text(QStringLiteral("CODPRODUTO"));
    row.qtde = threePlaces(qtde);
    row.total = text::roundToCents(item.number(QStringLiteral("TOTAL")));
    // Derived from the rounded total and quantity, not from the item's own price: 100.00 over 3
    // units gives 33.333.
    row.unitario = threePlaces(row.total / row.qtde);
    const QString fracaoUnit = item.text(QStringLiteral("UN_FRACAO")).trimmed();
    // The unit has to match the quantity above, so the fraction's unit goes first and the purchase
    // unit stands in when that is blank.
    row.unidade = fracaoUnit.isEmpty() ? item.text(QStringLiteral("UN_COMPRA")) : fracaoUnit;
    row.aliquota = item.number(QStringLiteral("ICMS_ALIQUOTA"));
    row.creditoIcms = item.number(QStringLiteral("CREDITO_ICMS"));
    row.pis = item.number(QStringLiteral("PIS"));
    row.cofins = item.number(QStringLiteral("COFINS"));
    row.cst = item.text(QStringLiteral("CST"));
    row.cfop = item.text(QStringLiteral("CFOP"));
    row.loteFabricacao = item.text(QStringLiteral("LOTE_FABRICACAO"));
    const QDate validade = item.date(QStringLiteral("LOTE_VALIDADE"));
    row.vencimento = validade.isValid() ? validade.startOfDay() : QDateTime();
    row.cupomModelo = note.header.text(QStringLiteral("MODELO"));
    row.codfornecedor = note.fornecedor();
    row.codcliente = note.fornecedor();
    row.codvendedor = QStringLiteral("S/VEND");
    row.serial = QStringLiteral("");
    // planMovements() looks for the note's movements with MOVIMENTO = 1; a different value here
    // would make the next save miss them under the note's document code.
    row.movimento = 1;
    // The stock entry is dated by the note's entry date, not by its issue date.
    row.data = note.header.date(QStringLiteral("DATA_LANCAMENTO")).startOfDay();
    return row;
}

// On success the note comes back with the codes, item numbers and payable codes given during the
// write, no longer new or pending. On an exception it is unchanged.
void PurchaseNoteWriter::save(PurchaseNote &note)
{
    for (const PurchaseItem &item : note.items)
        movementOf(note, item); // an item without quantity is refused before any write
    PurchaseNote written;
    stock::retryOnConflict(m_connection, [&] {
        // Each attempt starts from the caller's note again, so that codes and links set by an
        // attempt that lost a conflict are not carried into the next one.
        written = note;
        db::Transaction tx(m_connection);
        writeDocument(tx, written);
        tx.commit();
    });
    written.isNew = false;
    written.pending = false;
    note = written;
}

void PurchaseNoteWriter::writeDocument(db::Transaction &tx, PurchaseNote &note)
{
    // Two workstations saving one number for one supplier meet on the supplier's row: the
    // second waits (or loses the race and runs again) and then sees the first one's note.
    db::exec(m_connection, QStringLiteral("update C000009 set CODIGO = CODIGO where CODIGO = ?"),
             {note.fornecedor()});
    // Has to come after the update of the supplier's row, which makes a competing save wait;
    // checked earlier, it could miss the other note.
    if (note.isNew && duplicateExists(m_connection, note))
        throw NoteRefused(duplicateMessage());
    // These run before the numbering and counting below, so items a part changes at this point
    // still get the right ITEM and ITENS.
    for (const Part &part : m_parts) {
        if (part.before)
            part.before(tx, note);
    }

    note.renumber();
    note.header.set(QStringLiteral("ITENS"), int(note.items.size()));
    // Must precede writeHeader(): the old number and supplier are read from the stored header,
    // which that call overwrites.
    if (!note.isNew)
        movePayables(tx, note);
    writeHeader(note);

    // Items gone from the document lose their movement and grid quantities.
    QList<StoredItem> storedItems;
    {
        // Read before writeItems() deletes these rows, as they are the sole record here of which
        // items the document has lost.
        QSqlQuery q = db::exec(m_connection,
                               QStringLiteral("select CODIGO, CODLANCAMENTO from C000088 "
                                              "where CODNOTA = ?"),
                               {note.codigo()});
        while (q.next())
            storedItems.append({q.value(0).toString(), q.value(1).toString()});
    }
    QSet<QString> kept;
    for (const PurchaseItem &item : note.items)
        kept.insert(item.codigo());
    QStringList removedMovements;
    for (const StoredItem &s : storedItems) {
        // Items are matched by CODIGO, so one that changed its product but kept its code is not
        // treated as removed. Without a movement code there is nothing to take back at this point.
        if (kept.contains(s.codigo) || s.codlancamento.isEmpty())
            continue;
        removedMovements << s.codlancamento;
        stock::Ledger(m_connection, m_codes).removeMovement(s.codlancamento);
        takeBackGrid(s.codlancamento);
    }
    // Comes before writeItems() because it puts the CODLANCAMENTO found or drawn into the items;
    // in the other order the rows would be stored without their link to the movement.
    const MovementPlan plan = planMovements(note, removedMovements);
    writeItems(note);
    step(Step::Items);
    writeMovements(plan);
    step(Step::Movements);
    writePayables(tx, note);
    step(Step::Payables);
    for (const Part &part : m_parts) {
        if (part.save)
            part.save(tx, note);
    }
}

void PurchaseNoteWriter::writeHeader(const PurchaseNote &note)
{
    if (note.isNew) {
        RowInserter(m_connection, QStringLiteral("C000087"), headerColumns(), &headerDecimals)
            .insert(note.header);
        return;
    }
    QStringList sets;
    QVariantList values;
    for (const QString &column : headerColumns()) {
        // CODIGO is the key of the update and never changes. Columns the header does not have keep
        // their stored value.
        if (column == QLatin1String("CODIGO") || !note.header.has(column))
            continue;
        sets << column + QStringLiteral(" = ?");
        values << stored(note.header.value(column), headerDecimals(column));
    }
    values << note.codigo();
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("update C000087 set %1 where CODIGO = ?")
                               .arg(sets.join(QStringLiteral(", "))),
                           values);
    // No row affected means that the note was deleted meanwhile. Throwing here ends the
    // transaction before its commit, so no items or movements are written for a header that is
    // gone.
    if (q.numRowsAffected() != 1)
        throw NoteRefused(QStringLiteral("Esta nota fiscal foi excluída em outro terminal!"));
}

// The payables hang on the note's number and supplier: a corrected number or supplier takes
// them along (paid ones too: they still belong to this note).
void PurchaseNoteWriter::movePayables(db::Transaction &tx, const PurchaseNote &note)
{
    const StoredKey was = storedKey(note.codigo());
    // With number and supplier both unchanged the payables already hang on the right key, so
    // nothing is moved.
    if (!was.found || (was.numero == note.numero() && was.fornecedor == note.fornecedor()))
        return;
    payables::PayableRepository(m_connection, m_codes)
        .moveNote(tx, {was.numero, was.fornecedor}, {note.numero(), note.fornecedor()});
}

// A missing row gives a default key, which the callers recognise by found: movePayables() then
// does nothing and remove() falls back on the note's own values.
PurchaseNoteWriter::StoredKey PurchaseNoteWriter::storedKey(const QString &codigo)
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select NUMERO, CODFORNECEDOR from C000087 where "
                                          "CODIGO = ?"),
                           {codigo});
    if (!q.next())
        return {};
    return {true, q.value(0).toString(), q.value(1).toString()};
}

void PurchaseNoteWriter::writeItems(const PurchaseNote &note)
{
    // Items are replaced as a whole rather than compared: the stored rows go and the document's
    // rows are inserted with their own CODIGO, so each item needs a code by now.
    db::exec(m_connection, QStringLiteral("delete from C000088 where CODNOTA = ?"),
             {note.codigo()});
    RowInserter items(m_connection, QStringLiteral("C000088"), itemColumns(), &itemDecimals);
    for (PurchaseItem item : note.items) {
        // Set on a copy of the item, so the document's items do not depend on carrying the right
        // CODNOTA.
        item.set(QStringLiteral("CODNOTA"), note.codigo());
        items.insert(item);
    }
}

// Decides for each item whether its movement is rewritten or inserted, and writes nothing to the
// movement table itself. An item's own code is tried first, then a match by product, and last a
// new movement.
PurchaseNoteWriter::MovementPlan PurchaseNoteWriter::planMovements(
    PurchaseNote &note, const QStringList &removedMovements)
{
    MovementPlan plan;
    // The note's movements of kind 1 as stored: code -> product.
    QHash<QString, QString> ofNote;
    QStringList order;
    {
        QSqlQuery q = db::exec(m_connection,
                               QStringLiteral("select CODIGO, CODPRODUTO from C000032 where "
                                              "CODNOTA = ? and MOVIMENTO = 1 order by CODIGO"),
                               {note.movementDocument()});
        while (q.next()) {
            ofNote.insert(q.value(0).toString(), q.value(1).toString());
            order << q.value(0).toString();
        }
    }
    // The codes also stay in the order list, so the search below tests ofNote again before it
    // takes a candidate.
    for (const QString &code : removedMovements)
        ofNote.remove(code);
    // Filled from all the items before any matching starts, so an item without a code cannot take
    // a movement that a later item already names.
    QSet<QString> claimed;
    for (const PurchaseItem &item : note.items)
        claimed.insert(item.codlancamento());
    // Entries of a changed note's items that stand under another document code. A new
    // note's items have fresh codes: nothing can stand under them yet.
    QSet<QString> elsewhere;
    if (!note.isNew) {
        QStringList unknown;
        for (const PurchaseItem &item : std::as_const(note.items)) {
            if (!item.codlancamento().isEmpty() && !ofNote.contains(item.codlancamento()))
                unknown << item.codlancamento();
        }
        // Asks in groups of 100 to keep the IN list short: 250 codes make three queries, of 100,
        // 100 and 50.
        for (qsizetype from = 0; from < unknown.size(); from += 100) {
            const QStringList part = unknown.mid(from, 100);
            QStringList marks(part.size(), QStringLiteral("?"));
            QSqlQuery q = db::exec(
                m_connection,
                QStringLiteral("select CODIGO from C000032 where CODIGO in (%1)")
                    .arg(marks.join(QStringLiteral(", "))),
                QVariantList(part.cbegin(), part.cend()));
            while (q.next())
                elsewhere.insert(q.value(0).toString());
        }
    }

    for (PurchaseItem &item : note.items) {
        QString code = item.codlancamento();
        bool found = !code.isEmpty() && (ofNote.contains(code) || elsewhere.contains(code));
        if (!found) {
            // An older note: its movement by note and product, among those no item claims.
            const QString product = item.text(QStringLiteral("CODPRODUTO"));
            for (const QString &candidate : std::as_const(order)) {
                // Candidates run by ascending code, and claiming each one keeps two items of the
                // same product apart. With movements 10 and 11 of one product, the first item
                // without a code takes 10 and the second 11.
                if (ofNote.contains(candidate) && !claimed.contains(candidate)
                    && ofNote.value(candidate) == product) {
                    code = candidate;
                    claimed.insert(candidate);
                    item.set(QStringLiteral("CODLANCAMENTO"), code);
                    found = true;
                    break;
                }
            }
        }
        const stock::MovementRow row = movementOf(note, item);
        if (found) {
            plan.updates.append({code, row});
            continue;
        }
        // A code that the item already has but that stands nowhere is kept for the insert; a new
        // one is drawn from the counter just when there is none.
        if (code.isEmpty()) {
            code = m_codes(stock::Ledger::kCounter);
            item.set(QStringLiteral("CODLANCAMENTO"), code);
        }
        // The two lists run in parallel: writeMovements() pairs row and code by position, so they
        // must grow together.
        plan.inserts << row;
        plan.insertCodes << code;
    }
    return plan;
}

void PurchaseNoteWriter::writeMovements(const MovementPlan &plan)
{
    // The ledger takes each row's CODIGO from its code source: here the item's own code.
    int next = 0;
    const QStringList &codes = plan.insertCodes;
    // Relies on the ledger asking for one code for each inserted row, in list order, and for none
    // while rewriting. One request too many would run past the end of codes.
    stock::Ledger ledger(m_connection,
                         [&codes, &next](const QString &) { return codes.at(next++); });
    ledger.rewrite(plan.updates);
    ledger.insert(plan.inserts);
}

// Brings the stored payables in line with the document: open ones gone from it are removed, those
// without a code are inserted, and changed open ones are updated. Paid ones stay even when the
// document no longer lists them.
void PurchaseNoteWriter::writePayables(db::Transaction &tx, PurchaseNote &note)
{
    payables::PayableRepository repository(m_connection, m_codes);
    // Looks under the present number and supplier, which works for a corrected note because
    // movePayables() has already run.
    const QList<payables::Payable> stored = repository.listForNote(note.numero(),
                                                                   note.fornecedor());
    QHash<QString, payables::Payable> byCode;
    for (const payables::Payable &p : stored)
        byCode.insert(p.code, p);
    QSet<QString> inDocument;
    for (const payables::Payable &p : std::as_const(note.payables))
        inDocument.insert(p.code);
    for (const payables::Payable &p : stored) {
        if (p.state == payables::Aberta && !inDocument.contains(p.code))
            repository.remove(tx, p.code);
    }
    for (payables::Payable &p : note.payables) {
        // Set on each payable, so one generated before the number or supplier was typed still gets
        // the final key.
        p.invoiceLink = note.numero();
        p.supplier = note.fornecedor();
        if (p.code.isEmpty()) {
            // The new code goes into the document, so the next save sees this payable as stored
            // and does not insert it twice.
            p.code = repository.insert(tx, p);
            continue;
        }
        const auto it = byCode.constFind(p.code);
        if (it == byCode.constEnd() || it->state != payables::Aberta)
            continue; // a paid payable is never rewritten
        // Compares the fields that can be edited and skips the update when none differs, so an
        // unchanged payable is not written again.
        if (it->value != p.value || it->due != p.due || it->document != p.document
            || it->history != p.history || it->kind != p.kind || it->account != p.account)
            repository.change(tx, p);
    }
}

// Undoes the grid stock that one movement brought in: a cell at 10 whose entry was 4 goes back to
// 6. The C000033 rows are deleted afterwards, so a second call for the same movement takes nothing
// more.
void PurchaseNoteWriter::takeBackGrid(const QString &codlancamento)
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select CODGRADE, QTDE, CODPRODUTO from C000033 where "
                                          "CODITEM = ?"),
                           {codlancamento});
    QList<QVariantList> rows;
    while (q.next())
        rows.append({q.value(1).toDouble(), q.value(0).toString(), q.value(2).toString()});
    q.finish();
    for (const QVariantList &row : rows)
        db::exec(m_connection,
                 QStringLiteral("update C000021 set ESTOQUE = ESTOQUE - ? where CODIGO = ? and "
                                "CODPRODUTO = ?"),
                 row);
    db::exec(m_connection, QStringLiteral("delete from C000033 where CODITEM = ?"),
             {codlancamento});
}

// Works from the stored rows rather than the items in memory, so changes not yet saved in the
// window do not affect what is taken back.
void PurchaseNoteWriter::remove(const PurchaseNote &note)
{
    stock::retryOnConflict(m_connection, [&] {
        db::Transaction tx(m_connection);
        // The parts go first, while the note's rows are still there for them to read.
        for (const Part &part : m_parts) {
            if (part.remove)
                part.remove(tx, note);
        }
        QStringList movements;
        {
            QSqlQuery q = db::exec(m_connection,
                                   QStringLiteral("select CODLANCAMENTO from C000088 where "
                                                  "CODNOTA = ?"),
                                   {note.codigo()});
            while (q.next())
                movements << q.value(0).toString();
        }
        // The movement codes were collected above because the item rows that hold them are deleted
        // further down. An item without a code is left to the removal by document that follows the
        // loop.
        for (const QString &code : std::as_const(movements)) {
            if (code.isEmpty())
                continue;
            stock::Ledger(m_connection, m_codes).removeMovement(code);
            takeBackGrid(code);
        }
        stock::Ledger(m_connection, m_codes).removeDocument(note.movementDocument());
        db::exec(m_connection, QStringLiteral("delete from C000088 where CODNOTA = ?"),
                 {note.codigo()});
        // The payables by the key as stored: the window may hold a number not yet saved.
        const StoredKey key = storedKey(note.codigo());
        payables::PayableRepository(m_connection, m_codes)
            .removeOpenForNote(tx, key.found ? key.numero : note.numero(),
                               key.found ? key.fornecedor : note.fornecedor());
        // The header goes last: storedKey() above needs this row to find the number and supplier
        // under which the payables are stored.
        db::exec(m_connection, QStringLiteral("delete from C000087 where CODIGO = ?"),
                 {note.codigo()});
        tx.commit();
    });
}

} // namespace kd::purchasing
