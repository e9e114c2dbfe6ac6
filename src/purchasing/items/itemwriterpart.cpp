/*
 * Saves what purchase items change beyond their own rows: lot stock, product costs and prices,
 * price records, brand groups, supplier codes, grid cells, serials and yield splits. The work
 * hangs on three callbacks of the note's writer. The first reads the stored items before the save,
 * the second compares them with the note and applies the differences, and the third takes
 * everything back when the note is deleted. The callbacks share the list of stored items, and each
 * item row keeps the lot units and earlier prices needed to reverse it. A sold or duplicate serial
 * stops the save with an exception.
 */
#include "purchasing/items/itemwriterpart.h"
#include "catalogue/product/productrepository.h"

#include "purchasing/items/itemattachments.h"
#include "purchasing/items/itemcalculator.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "stock/ledger/ledger.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlQuery>

#include <cmath>
#include <memory>

namespace kd::purchasing::items {

namespace itempart {

// An item row as the database held it before the save, reduced to what is needed to reverse its
// effects.
struct StoredItem
{
    QString codigo, produto, lote;
    double unidades = 0;
    // What the item counted into its lot row (nothing for an imported item) and what it
    // changed of its product.
    double lotUnits = 0;
    // Comes from PRECOCUSTO_ANTERIOR not being NULL. An earlier cost of 0 is a real value, so the
    // number alone could not tell the two cases apart.
    bool changedProduct = false;
    double custoAnterior = 0, vendaAnterior = 0, custo = 0, venda = 0;
};

// The lot a product's units count into: its text, empty without one.
using LotKey = QPair<QString, QString>;

// Trimmed just as storedItems trims the stored lot, so that an unchanged lot gives the same key on
// both sides of moveLots.
QString lotOf(const ColumnRow &item)
{
    return item.text(QStringLiteral("LOTE_FABRICACAO")).trimmed();
}

// What a row stored before ESTOQUE_LOTE existed counted into its lot: the note window's items
// counted their product units, an imported note (the one kind that carries an NF-e key)
// counted nothing.
double lotUnitsOfOldRow(bool imported, double unidades)
{
    return imported ? 0.0 : threePlaces(unidades);
}

QList<StoredItem> storedItems(db::Connection &c, const QString &nota)
{
    const bool imported = !db::scalar(c,
                                      QStringLiteral("select CHAVE from C000087 where CODIGO = ?"),
                                      {nota})
                               .toString()
                               .trimmed()
                               .isEmpty();
    QList<StoredItem> items;
    // The order is relied on by undoProductChanges, which walks the list backwards.
    QSqlQuery q = db::exec(c,
                           QStringLiteral("select CODIGO, CODPRODUTO, LOTE_FABRICACAO, QTDE, "
                                          "FRACAO, ESTOQUE_LOTE, PRECOCUSTO_ANTERIOR, "
                                          "PRECOVENDA_ANTERIOR, PRECOCUSTO, PRECOVENDA from "
                                          "C000088 where CODNOTA = ? order by ITEM, CODIGO"),
                           {nota});
    while (q.next()) {
        // Follows the same rule as calc::productUnits, so stored and typed items are counted
        // alike: 3 boxes with a fraction of 12 are 36 units, and 3 without a fraction.
        const double fracao = q.value(4).toDouble();
        StoredItem s{q.value(0).toString(), q.value(1).toString(), q.value(2).toString().trimmed(),
                     q.value(3).toDouble() * (fracao > 0 ? fracao : 1.0)};
        // A stored amount is taken as it is, even when it differs from the units, because that is
        // what the lot row really received.
        s.lotUnits = q.value(5).isNull() ? lotUnitsOfOldRow(imported, s.unidades)
                                         : q.value(5).toDouble();
        s.changedProduct = !q.value(6).isNull();
        s.custoAnterior = q.value(6).toDouble();
        s.vendaAnterior = q.value(7).toDouble();
        s.custo = q.value(8).toDouble();
        s.venda = q.value(9).toDouble();
        items.append(s);
    }
    return items;
}

struct ProductPrices
{
    double custo = 0, venda = 0;
};

// A product that is not found gives zeros, which cannot be told apart from a product priced at 0.
ProductPrices pricesOf(db::Connection &c, const QString &produto)
{
    QSqlQuery q = db::exec(c,
                           QStringLiteral("select PRECOCUSTO, PRECOVENDA from C000025 where "
                                          "CODIGO = ?"),
                           {produto});
    if (!q.next())
        return {};
    return {q.value(0).toDouble(), q.value(1).toDouble()};
}

// The cost and price the items' products had before these items changed them, where they
// still stand as the items left them: a later note's change is not undone. The last item
// first, so that two items of one product end on the first one's previous values.
void restorePrices(db::Connection &c, const QString &produto, const ProductPrices &before,
                   const ProductPrices &after)
{
    catalogue::ProductRepository products(c);
    products.restoreCost(produto, before.custo, after.custo);
    products.restoreSalePrice(produto, before.venda, after.venda);
}

// The other products of the brand group an item's price reached, put back as the item's own.
void undoBrandGroup(db::Connection &c, const QString &item)
{
    struct Change
    {
        QString produto;
        ProductPrices before, after;
    };
    QList<Change> changes;
    {
        // The rows are gathered first, and the query goes out of scope before the products are
        // updated over the same connection.
        QSqlQuery q = db::exec(c,
                               QStringLiteral("select CODPRODUTO, PRECOCUSTO_ANTERIOR, "
                                              "PRECOVENDA_ANTERIOR, PRECOCUSTO, PRECOVENDA from "
                                              "COMPRA_REMARCACAO where CODITEM = ?"),
                               {item});
        while (q.next())
            changes.append({q.value(0).toString(),
                            {q.value(1).toDouble(), q.value(2).toDouble()},
                            {q.value(3).toDouble(), q.value(4).toDouble()}});
    }
    for (const Change &change : std::as_const(changes))
        restorePrices(c, change.produto, change.before, change.after);
    // Once the prices are back the record is spent; left in place, it could be applied a second
    // time.
    db::exec(c, QStringLiteral("delete from COMPRA_REMARCACAO where CODITEM = ?"), {item});
}

void undoProductChanges(db::Connection &c, const QList<StoredItem> &items)
{
    // Say item 1 took a cost from 10 to 12 and item 2 from 12 to 15. Going backwards, 15 returns
    // to 12 and then 12 to 10. Going forwards, item 1 would not find its 12 and would be skipped,
    // and the product would end on 12.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        // Outside the test below because an item can have repriced its brand group without having
        // changed its own product.
        undoBrandGroup(c, it->codigo);
        if (it->changedProduct)
            restorePrices(c, it->produto, {it->custoAnterior, it->vendaAnterior},
                          {it->custo, it->venda});
    }
}

void recordProductChange(db::Connection &c, const QString &item, const ProductPrices &before,
                         const ProductPrices &after)
{
    // The item row is the undo record: the two ANTERIOR columns hold what to go back to, and the
    // other two hold what must still stand for that to happen.
    db::exec(c,
             QStringLiteral("update C000088 set PRECOCUSTO_ANTERIOR = ?, PRECOVENDA_ANTERIOR = ?,"
                            " PRECOCUSTO = ?, PRECOVENDA = ? where CODIGO = ?"),
             {before.custo, before.venda, after.custo, after.venda, item});
}

// The yield split of an item gone from its note: its movements (kinds 15 and 16 under one
// yield lot) and the lot's row. The lot is the one whose kind-15 exit took the item's units.
void takeBackYield(db::Connection &c, const QString &document, const StoredItem &item)
{
    QString lote;
    {
        QSqlQuery q = db::exec(c,
                               QStringLiteral("select LOTE_FABRICACAO, QTDE from C000032 where "
                                              "CODNOTA = ? and CODPRODUTO = ? and MOVIMENTO = 15 "
                                              "order by CODIGO"),
                               {document, item.produto});
        while (q.next()) {
            // The first exit serves as a fallback, and one whose quantity equals the item's units
            // replaces it and ends the search. With exits of 24 and 36 and an item of 36 units,
            // the lot is the second one.
            if (lote.isEmpty() || std::fabs(q.value(1).toDouble() - item.unidades) < 0.0005)
                lote = q.value(0).toString();
            if (std::fabs(q.value(1).toDouble() - item.unidades) < 0.0005)
                break;
        }
    }
    // An item without a yield split has no kind-15 exit, and there is nothing to take back.
    if (lote.isEmpty())
        return;
    stock::Ledger(c, {}).removeYieldLot(document, lote);
    db::exec(c, QStringLiteral("delete from C000093 where LOTE = ?"), {lote});
}

// The yield lots' rows of a note being deleted (its movements go with the document).
void removeYieldLots(db::Connection &c, const QString &document)
{
    // The lots are found through the kind-15 movements, so this must run while those movements are
    // still stored.
    db::exec(c,
             QStringLiteral("delete from C000093 where LOTE in (select LOTE_FABRICACAO from "
                            "C000032 where CODNOTA = ? and MOVIMENTO = 15)"),
             {document});
}

bool isNothing(double v)
{
    // Quantities are kept to three places, so less than half a thousandth is only a rounding
    // remainder.
    return std::fabs(v) < 0.0005;
}

// ESTOQUE = ESTOQUE + d on the product's lot row (the first by CODIGO), a new row when
// there is none: concurrent saves of one lot add up instead of overwriting each other.
void moveLot(db::Connection &c, const PurchaseNoteWriter::CodeSource &codes, const LotKey &key,
             double delta)
{
    // Without a lot the text is empty, never NULL: a NULL parameter would match no row.
    const QString lote = key.second.isEmpty() ? QStringLiteral("") : key.second;
    // The lowest code makes repeated saves hit the same row when a lot has several. The coalesce
    // lets an item without a lot also match a row whose LOTE is NULL. An empty result means there
    // is no such row.
    const QString codigo = db::scalar(c,
                                      QStringLiteral("select min(CODIGO) from C000131 where "
                                                     "CODPRODUTO = ? and coalesce(LOTE, '') = ?"),
                                      {key.first, lote})
                               .toString();
    if (!codigo.isEmpty()) {
        db::exec(c,
                 QStringLiteral("update C000131 set ESTOQUE = coalesce(ESTOQUE, 0) + ? where "
                                "CODIGO = ?"),
                 {delta, codigo});
        return;
    }
    if (delta < 0)
        return; // nothing was ever counted into a lot that is not there
    // The first units of a lot open its row, and its stock starts at delta.
    db::exec(c,
             QStringLiteral("insert into C000131 (CODIGO, CODPRODUTO, LOTE, ESTOQUE) values "
                            "(?, ?, ?, ?)"),
             {codes(QStringLiteral("000131")), key.first, lote, delta});
}

void moveLots(db::Connection &c, const PurchaseNoteWriter::CodeSource &codes,
              const QList<StoredItem> &before, const PurchaseNote *note)
{
    // Adds up one net movement for each product and lot. An item going from 36 to 48 units in the
    // same lot moves it by 12; going to another lot, it takes 36 from the old one and puts 48 into
    // the new one.
    QMap<LotKey, double> deltas;
    for (const StoredItem &s : before)
        deltas[{s.produto, s.lote}] -= s.lotUnits;
    // Without a note, as in a deletion, only the subtractions remain and the lots give back all
    // that the items counted.
    if (note) {
        for (const PurchaseItem &item : note->items) {
            const double units = threePlaces(calc::productUnits(item));
            deltas[{item.text(QStringLiteral("CODPRODUTO")), lotOf(item)}] += units;
            // The row remembers exactly what was counted, so the next save subtracts the same
            // number. This is an update, so the item's row has to exist before it runs.
            db::exec(c, QStringLiteral("update C000088 set ESTOQUE_LOTE = ? where CODIGO = ?"),
                     {units, item.codigo()});
        }
    }
    for (auto it = deltas.cbegin(); it != deltas.cend(); ++it) {
        // Sums of doubles can leave a remainder where the units cancel out; rounding and the test
        // below keep an unchanged item from touching its lot.
        const double delta = threePlaces(it.value());
        if (!isNothing(delta))
            moveLot(c, codes, it.key(), delta);
    }
}

void updateProduct(db::Connection &c, const PurchaseNote &note, const PurchaseItem &item,
                   const ProductUpdate &update)
{
    // Stays empty unless the update asks for a new cost, so the repository receives no cost rather
    // than a 0.
    std::optional<double> cost;
    if (update.alteraCusto) {
        const double fracao = item.number(QStringLiteral("FRACAO"));
        const double unitario = item.number(QStringLiteral("UNITARIO"));
        // The price is per purchase unit and the cost per product unit: a box of 12 bought at 24
        // gives a cost of 2. Without a fraction the price is the cost.
        cost = threePlaces(fracao > 0 ? unitario / fracao : unitario);
    }
    catalogue::ProductRepository(c).recordPurchase(
        item.text(QStringLiteral("CODPRODUTO")),
        note.header.date(QStringLiteral("DATA_LANCAMENTO")).startOfDay(), note.numero(),
        item.text(QStringLiteral("CLASSIFICACAO_FISCAL")), note.fornecedor(), cost);
}

// The record's columns the brand group takes (not the purchase credits of PIS and COFINS).
const QStringList &brandColumns()
{
    static const QStringList columns{"VALOR_ULTIMA_COMPRA",
                                     "ICMS_ENTRADA_P",
                                     "ICMS_ENTRADA",
                                     "DESCONTO",
                                     "FRETE",
                                     "SEGURO",
                                     "OUTRAS_DESPESAS",
                                     "IPI_P",
                                     "IPI",
                                     "CUSTO_COMPRA",
                                     "ICMS_SAIDA_P",
                                     "ICMS_SAIDA",
                                     "PIS_P",
                                     "PIS",
                                     "COFINS_P",
                                     "COFINS",
                                     "CONTRIBUICAO_SOCIAL_P",
                                     "CONTRIBUICAO_SOCIAL",
                                     "CUSTO_OPERACIONAL_P",
                                     "CUSTO_OPERACIONAL",
                                     "COMISSAO_P",
                                     "COMISSAO",
                                     "TOTAL_CUSTO_P",
                                     "TOTAL_CUSTO",
                                     "LUCRO_P",
                                     "LUCRO",
                                     "PRECO_VENDA",
                                     "NOVO_PRECO_VENDA",
                                     "DATA_ALTERACAO",
                                     "NOVO_PRECO_CUSTO",
                                     "PRECO_AUTOMATICO",
                                     "ALTERA_AUTOMATICO"};
    return columns;
}

// The record's own columns as the price form edits them.
const QStringList &recordColumns()
{
    static const QStringList columns = [] {
        // Starts from the brand group's list, so a column added there is written for the item's
        // own product too.
        QStringList c = brandColumns();
        c << "FRETE_IPI_OUTRAS"
          << "PIS_ENTRADA_P"
          << "PIS_ENTRADA"
          << "COFINS_ENTRADA_P"
          << "COFINS_ENTRADA";
        return c;
    }();
    return columns;
}

QVariant storedValue(const QVariant &v)
{
    // Dates are stored as the start of their day and doubles to three places; a value of another
    // type passes unchanged.
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.metaType().id() == QMetaType::Double)
        return threePlaces(v.toDouble());
    return v;
}

// The first record of the product by CODIGO, updated with the columns; a new one without.
void writeRecord(db::Connection &c, const PurchaseNoteWriter::CodeSource &codes,
                 const QString &produto, const QVariantMap &record, const QStringList &columns)
{
    // The lowest CODIGO is the record ItemRegisters::priceRecord reads, so the form and the save
    // work on the same one.
    QString codigo = db::scalar(c,
                                QStringLiteral("select min(CODIGO) from C000026 where "
                                               "CODPRODUTO = ?"),
                                {produto})
                         .toString();
    if (codigo.isEmpty()) {
        codigo = codes(QStringLiteral("000026"));
        // Only the keys are inserted; the update below then fills a new record and an existing one
        // in the same way.
        db::exec(c, QStringLiteral("insert into C000026 (CODIGO, CODPRODUTO) values (?, ?)"),
                 {codigo, produto});
    }
    QStringList sets;
    QVariantList values;
    // Column names go into the SQL text, so they are taken from the fixed list and not from the
    // keys of the record; the values are bound. A column the record lacks keeps its stored value.
    for (const QString &column : columns) {
        if (!record.contains(column))
            continue;
        sets << column + QStringLiteral(" = ?");
        values << storedValue(record.value(column));
    }
    // An update without columns would not be valid SQL. A record created above stays, holding just
    // its keys.
    if (sets.isEmpty())
        return;
    // Bound last because the where clause has the last placeholder.
    values << codigo;
    db::exec(c,
             QStringLiteral("update C000026 set %1 where CODIGO = ?")
                 .arg(sets.join(QStringLiteral(", "))),
             values);
}

// What the brand group changed of another product, kept by the item so that deleting it (or
// its note) gives the product back its prices; a second save keeps the first one's previous
// values.
void recordBrandChange(db::Connection &c, const QString &item, const QString &produto,
                       const ProductPrices &before, const ProductPrices &after)
{
    QSqlQuery q = db::exec(c,
                           QStringLiteral("update COMPRA_REMARCACAO set PRECOCUSTO = ?, "
                                          "PRECOVENDA = ? where CODITEM = ? and CODPRODUTO = ?"),
                           {after.custo, after.venda, item, produto});
    // An existing row has just received the new prices, and its earlier ones are left alone; the
    // before argument counts only for the insert below.
    if (q.numRowsAffected() > 0)
        return;
    db::exec(c,
             QStringLiteral("insert into COMPRA_REMARCACAO (CODITEM, CODPRODUTO, "
                            "PRECOCUSTO_ANTERIOR, PRECOVENDA_ANTERIOR, PRECOCUSTO, PRECOVENDA) "
                            "values (?, ?, ?, ?, ?, ?)"),
             {item, produto, before.custo, before.venda, after.custo, after.venda});
}

void writePrice(db::Connection &c, const PurchaseNoteWriter::CodeSource &codes,
                const QString &item, const QString &produto, const PriceUpdate &u)
{
    writeRecord(c, codes, produto, u.record, recordColumns());
    // Without a valid date a NULL that still has the date-time type is bound.
    const QVariant date = u.date.isValid() ? QVariant(u.date.startOfDay())
                                           : QVariant(QMetaType(QMetaType::QDateTime));
    catalogue::ProductRepository products(c);
    // The item's own product takes the prices of the update itself, whereas the group below takes
    // those of the record.
    if (u.updateProduct)
        products.reprice(produto, date, threePlaces(u.precoVenda), threePlaces(u.precoCusto));
    // The brand group takes the record and its cost of goods (never the gross price).
    const double custo = u.record.value(QStringLiteral("CUSTO_COMPRA")).toDouble();
    const double venda = u.record.value(QStringLiteral("PRECO_VENDA")).toDouble();
    for (const QString &other : u.brandGroup) {
        // Must be read before the repricing, as these are the values an undo returns to.
        const ProductPrices before = pricesOf(c, other);
        products.reprice(other, date, threePlaces(venda), threePlaces(custo));
        if (other == produto)
            continue; // the item's own product: its row keeps what it changed
        // The prices are read back from the table instead of reusing the ones passed in, so that a
        // later undo compares with what was really stored.
        recordBrandChange(c, item, other, before, pricesOf(c, other));
        writeRecord(c, codes, other, u.record, brandColumns());
    }
}

void registerSupplierCode(db::Connection &c, const PurchaseNote &note, const PurchaseItem &item,
                          const QString &code)
{
    const int present = db::scalar(c,
                                   QStringLiteral("select count(*) from FORNECEDOR_CODIGO where "
                                                  "CODIGO = ? and CODFORNECEDOR = ?"),
                                   {code, note.fornecedor()})
                            .toInt();
    // A code already known for this supplier keeps its product and price; the save only adds new
    // pairs.
    if (present > 0)
        return;
    db::exec(c,
             QStringLiteral("insert into FORNECEDOR_CODIGO (CODFORNECEDOR, CODIGO, CODPRODUTO, "
                            "PRECO) values (?, ?, ?, ?)"),
             {note.fornecedor(), code, item.text(QStringLiteral("CODPRODUTO")),
              text::roundToCents(item.number(QStringLiteral("UNITARIO")))});
}

// The item's grid rows as typed: each cell moves by its difference from the stored row; a
// stored row no longer typed takes its quantity back.
void writeGrid(db::Connection &c, const PurchaseNoteWriter::CodeSource &codes,
               const PurchaseNote &note, const PurchaseItem &item,
               const QList<GridQuantity> &cells)
{
    struct Stored
    {
        QString codigo;
        double qtde;
    };
    // Keyed by grid cell, so that a typed cell finds its stored row and the loop at the end finds
    // the rows no longer typed.
    QHash<QString, Stored> stored;
    {
        QSqlQuery q = db::exec(c,
                               QStringLiteral("select CODIGO, CODGRADE, QTDE from C000033 where "
                                              "CODITEM = ?"),
                               {item.codigo()});
        while (q.next())
            stored.insert(q.value(1).toString(), {q.value(0).toString(), q.value(2).toDouble()});
    }
    const QString produto = item.text(QStringLiteral("CODPRODUTO"));
    // Adds the difference inside the statement, so other changes to the cell's stock are kept. The
    // product is part of the condition, so a cell of another product is not moved.
    const auto moveCell = [&](const QString &cell, double delta) {
        if (!isNothing(delta))
            db::exec(c,
                     QStringLiteral("update C000021 set ESTOQUE = coalesce(ESTOQUE, 0) + ? where "
                                    "CODIGO = ? and CODPRODUTO = ?"),
                     {twoPlaceQuantity(delta), cell, produto});
    };
    QSet<QString> typed;
    for (const GridQuantity &cell : cells) {
        typed.insert(cell.codgrade);
        // Rounded before it is compared or stored, so that the row and the stock movement come
        // from the same figure.
        const double qtde = twoPlaceQuantity(cell.qtde);
        const auto it = stored.constFind(cell.codgrade);
        if (it == stored.constEnd()) {
            db::exec(c,
                     QStringLiteral("insert into C000033 (CODIGO, CODPRODUTO, CODNOTA, QTDE, "
                                    "CODGRADE, CODITEM) values (?, ?, ?, ?, ?, ?)"),
                     {codes(QStringLiteral("000033")), produto, note.fornecedor() + note.codigo(),
                      qtde, cell.codgrade, item.codigo()});
            moveCell(cell.codgrade, qtde);
            continue;
        }
        db::exec(c, QStringLiteral("update C000033 set QTDE = ? where CODIGO = ?"),
                 {qtde, it->codigo});
        // Only the difference moves: a row stored with 5 and typed as 8 adds 3, and one typed as 5
        // again adds nothing.
        moveCell(cell.codgrade, qtde - it->qtde);
    }
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (typed.contains(it.key()))
            continue;
        // Uses the quantity from the stored row, which is what that row had added to the cell.
        moveCell(it.key(), -it->qtde);
        db::exec(c, QStringLiteral("delete from C000033 where CODIGO = ?"), {it->codigo});
    }
}

// A serial is removed only while it is in stock (state 1).
void deleteSerialInStock(db::Connection &c, const QString &codigo)
{
    // The state is tested within the delete itself, so a serial sold in the meantime is not
    // removed.
    QSqlQuery q = db::exec(c,
                           QStringLiteral("delete from C000022 where CODIGO = ? and "
                                          "SITUACAO = 1"),
                           {codigo});
    // No deleted row can mean two things. If the serial no longer exists there is nothing to do;
    // if it is still there, it is not in stock and the save is refused.
    if (q.numRowsAffected() != 1
        && db::scalar(c, QStringLiteral("select count(*) from C000022 where CODIGO = ?"), {codigo})
                   .toInt()
               > 0)
        throw NoteRefused(soldSerialRefusal());
}

void writeSerials(db::Connection &c, const PurchaseNoteWriter::CodeSource &codes,
                  const PurchaseNote &note, const PurchaseItem &item,
                  const QList<SerialEntry> &serials, const QStringList &removed)
{
    // Removals come first, so a serial taken out and typed again in the same save does not collide
    // with its old row in the check below.
    for (const QString &codigo : removed)
        deleteSerialInStock(c, codigo);
    const QString produto = item.text(QStringLiteral("CODPRODUTO"));
    const QVariant data = note.header.date(QStringLiteral("DATA_LANCAMENTO")).startOfDay();
    for (const SerialEntry &s : serials) {
        // The entry's own row is excluded, so saving it again is no duplicate. A new entry passes
        // an empty text and not NULL, because a comparison with NULL matches no row and would hide
        // every duplicate.
        const int held = db::scalar(c,
                                    QStringLiteral("select count(*) from C000022 where "
                                                   "CODPRODUTO = ? and SERIAL = ? and "
                                                   "CODIGO <> ?"),
                                    {produto, s.serial.trimmed(),
                                     s.codigo.isEmpty() ? QStringLiteral("") : s.codigo})
                             .toInt();
        if (held > 0)
            throw NoteRefused(QStringLiteral("O serial %1 já está cadastrado para este produto!")
                                  .arg(s.serial.trimmed()));
        // A quantity whose whole part is 0 becomes 1, so 0 and 0.5 are stored as 1, while 2 stays
        // 2.
        const double estoque = std::trunc(s.estoque) == 0 ? 1.0 : s.estoque;
        // Both statements below use this order of values: the insert puts the new code in front,
        // and the update appends the existing one for its where clause. A change in the order must
        // be made in both.
        const QVariantList common{
            produto,       s.serial.trimmed(),
            estoque,       threePlaces(item.number(QStringLiteral("UNITARIO"))),
            note.codigo(), item.codigo(),
            note.numero(), note.fornecedor(),
            data};
        if (s.codigo.isEmpty()) {
            QVariantList values{codes(QStringLiteral("000022"))};
            values << common;
            db::exec(c,
                     QStringLiteral("insert into C000022 (CODIGO, CODPRODUTO, SERIAL, ESTOQUE, "
                                    "PRECOCUSTO, CODNOTA, CODITEM, NUMERONOTA, CODFORNECEDOR, "
                                    "DATACOMPRA, SITUACAO) values (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                    "?, 1)"),
                     values);
            continue;
        }
        // The key stays; a serial sold meanwhile is not rewritten.
        QVariantList values = common;
        values << s.codigo;
        QSqlQuery q = db::exec(
            c,
            QStringLiteral("update C000022 set CODPRODUTO = ?, SERIAL = ?, ESTOQUE = ?, "
                           "PRECOCUSTO = ?, CODNOTA = ?, CODITEM = ?, NUMERONOTA = ?, "
                           "CODFORNECEDOR = ?, DATACOMPRA = ? where CODIGO = ? and SITUACAO = 1"),
            values);
        if (q.numRowsAffected() != 1)
            throw NoteRefused(soldSerialRefusal());
    }
}

void removeSerialsOfItems(db::Connection &c, const QStringList &items)
{
    for (const QString &item : items) {
        // Unlike the delete of a single serial, this reads a NULL state as in stock. Serials of
        // earlier items may already be deleted when it throws, so the caller's transaction has to
        // undo them.
        if (db::scalar(c,
                       QStringLiteral("select count(*) from C000022 where CODITEM = ? and "
                                      "coalesce(SITUACAO, 1) <> 1"),
                       {item})
                .toInt()
            > 0)
            throw NoteRefused(soldSerialRefusal());
        db::exec(c, QStringLiteral("delete from C000022 where CODITEM = ?"), {item});
    }
}

void writeYield(db::Connection &c, const PurchaseNoteWriter::CodeSource &codes,
                const PurchaseNote &note, const PurchaseItem &item, const QList<YieldPart> &parts)
{
    // The lot number ties everything here together: the row in C000093 and the movements carry it,
    // and takeBackYield and removeYieldLots find the split through it.
    const QString lote = yieldLot(codes(QStringLiteral("000093")));
    const QString produto = item.text(QStringLiteral("CODPRODUTO"));
    const QString unidade = item.text(QStringLiteral("UN_COMPRA"));
    const QDateTime data = note.header.date(QStringLiteral("DATA_LANCAMENTO")).startOfDay();
    const double qtde = item.number(QStringLiteral("QTDE"));
    const double total = item.number(QStringLiteral("TOTAL"));
    const double unitario = item.number(QStringLiteral("UNITARIO"));
    // The lot opens with state 1 and is set to 2 at the end, once its movements are in.
    db::exec(c,
             QStringLiteral("insert into C000093 (LOTE, SITUACAO, CODPRODUTO, UNIDADE, DATA, "
                            "NOTAFISCAL, QUANTIDADE, VALOR, OBSERVACAO) values (?, 1, ?, ?, ?, "
                            "?, ?, ?, '')"),
             {lote, produto, unidade, data, note.numero(), twoPlaceQuantity(qtde),
              text::roundToCents(total)});
    // Builds the exit and the entries alike; only the product, quantity, value and kind differ.
    // The unit price and unit are those of the bought item, even on the rows of its parts.
    const auto movement = [&](const QString &part, double quantidade, double valor, int kind) {
        stock::MovementRow row;
        row.loteFabricacao = lote;
        row.codnota = note.movementDocument();
        row.serial = QString();
        row.numeronota = note.numero();
        row.codproduto = part;
        row.qtde = threePlaces(quantidade);
        row.unitario = threePlaces(unitario);
        row.total = text::roundToCents(valor);
        row.unidade = unidade.left(3); // the movement's unit column holds 3
        row.aliquota = 0;
        row.cupomModelo = QString();
        // Entries of the parts (kind 16) name the supplier here, and the exit of the bought
        // product (kind 15) has the code of zeros.
        row.codcliente = kind == 16 ? note.fornecedor() : QStringLiteral("000000");
        row.codfornecedor = note.fornecedor();
        row.codvendedor = QStringLiteral("S/VEND");
        row.movimento = kind;
        row.data = data;
        return row;
    };
    QList<stock::MovementRow> rows;
    for (const YieldPart &p : parts) {
        // Only a part that already has a row in the yield definition updates it; a part without a
        // code just goes into the movements.
        if (p.codigo.size() > 0)
            db::exec(c,
                     QStringLiteral("update C000078 set RENDIMENTO = ?, QUANTIDADE = ?, VALOR = ? "
                                    "where CODIGO = ?"),
                     {threePlaces(p.rendimento), threePlaces(p.quantidade),
                      text::roundToCents(p.valor), p.codigo});
        // A part not tied to a product has no stock to move. Its definition row above is updated
        // all the same.
        if (p.codproduto.trimmed().isEmpty() || p.codproduto == QLatin1String("000000"))
            continue;
        rows << movement(p.codproduto, p.quantidade, p.valor, 16);
    }
    // The bought product leaves in the units its kind-1 entry put in.
    rows << movement(produto, calc::productUnits(item), total, 15);
    // The parts' entries and the exit go in as one batch, with the exit last.
    stock::Ledger(c, codes).insert(rows);
    db::exec(c, QStringLiteral("update C000093 set SITUACAO = 2 where LOTE = ?"), {lote});
}

} // namespace itempart

// Keeps the digits of the code and pads them with zeros on the left to ten: "000123" becomes
// "0000000123". A code with more than ten digits is not cut.
QString yieldLot(const QString &code)
{
    QString digits;
    for (const QChar ch : code)
        if (ch.isDigit())
            digits += ch;
    return digits.rightJustified(10, QLatin1Char('0'));
}

PurchaseNoteWriter::Part itemWriterPart(db::Connection &connection,
                                        PurchaseNoteWriter::CodeSource codes)
{
    using namespace itempart;
    // Shared by the before and save callbacks, which outlive this function; a plain local list
    // would be gone when they run.
    auto before = std::make_shared<QList<StoredItem>>();
    // The callbacks keep this pointer, so the connection must outlive the part.
    db::Connection *c = &connection;
    PurchaseNoteWriter::Part part;
    // The old state has to be read before the item rows are rewritten. A new note empties the
    // list, so nothing remains of a note saved earlier through the same part.
    part.before = [before, c](db::Transaction &, const PurchaseNote &note) {
        *before = note.isNew ? QList<StoredItem>() : storedItems(*c, note.codigo());
    };
    part.save = [before, c, codes](db::Transaction &, const PurchaseNote &note) {
        QSet<QString> kept;
        for (const PurchaseItem &item : note.items)
            kept.insert(item.codigo());
        QStringList gone;
        QList<StoredItem> goneItems;
        QHash<QString, StoredItem> wasStored;
        // Sorts the old items by whether the note still has them. The deleted ones are kept in
        // stored order, which the undo of their prices needs.
        for (const StoredItem &s : std::as_const(*before)) {
            wasStored.insert(s.codigo, s);
            if (!kept.contains(s.codigo)) {
                gone << s.codigo;
                goneItems << s;
            }
        }
        // Comes before the other changes because it is the step that can refuse a deletion over a
        // sold serial.
        removeSerialsOfItems(*c, gone);
        // Deleted items give their prices back before the remaining ones set theirs; done later,
        // it could work against a price that this same save has written.
        undoProductChanges(*c, goneItems);
        for (const StoredItem &s : std::as_const(goneItems))
            takeBackYield(*c, note.movementDocument(), s);
        // Takes the full list of old items, deleted ones included, so that their units leave the
        // lots in the same net calculation.
        moveLots(*c, codes, *before, &note);
        for (const PurchaseItem &item : note.items) {
            const QString produto = item.text(QStringLiteral("CODPRODUTO"));
            const auto update = attach::productUpdate(item);
            const auto price = attach::priceUpdate(item);
            const auto stored = wasStored.constFind(item.codigo());
            // Tells whether this save may move the prices of the item's own product: by a new
            // cost, by repricing it directly, or through a brand group that includes it.
            const bool changes
                = (update && update->alteraCusto)
                  || (price && (price->updateProduct || price->brandGroup.contains(produto)));
            // A second save keeps the values before the first one.
            ProductPrices previous = pricesOf(*c, produto);
            // If the first save took the product from 10 to 12 and this one takes it to 15, the
            // row keeps 10 as the earlier cost, and deleting the item returns the product to 10
            // rather than 12.
            if (stored != wasStored.constEnd() && stored->changedProduct
                && stored->produto == produto)
                previous = {stored->custoAnterior, stored->vendaAnterior};
            if (update)
                updateProduct(*c, note, item, *update);
            // Follows the purchase update, so where both set a cost the one from the price form is
            // the one that remains.
            if (price)
                writePrice(*c, codes, item.codigo(), produto, *price);
            // The prices are read after both updates, so the row records the final ones.
            if (changes)
                recordProductChange(*c, item.codigo(), previous, pricesOf(*c, produto));
            else if (stored != wasStored.constEnd() && stored->changedProduct
                     && stored->produto == produto)
                recordProductChange(*c, item.codigo(), previous, {stored->custo, stored->venda});
            if (const QString code = attach::supplierCode(item); !code.isEmpty())
                registerSupplierCode(*c, note, item, code);
            // No grid attached means the grid was not edited and its rows stay. An attached but
            // empty one makes writeGrid take all stored rows back.
            if (const auto cells = attach::grid(item))
                writeGrid(*c, codes, note, item, *cells);
            if (const auto serials = attach::serials(item))
                writeSerials(*c, codes, note, item, *serials, attach::removedSerials(item));
            // A split is written only for an item that was not stored before; otherwise each
            // further save would add another lot and a second set of movements.
            if (const auto parts = attach::yield(item);
                parts && !wasStored.contains(item.codigo()))
                writeYield(*c, codes, note, item, *parts);
        }
    };
    part.remove = [c, codes](db::Transaction &, const PurchaseNote &note) {
        // Reads the stored rows itself, since a deletion must reverse what was saved and not what
        // the note in memory shows.
        const QList<StoredItem> stored = storedItems(*c, note.codigo());
        QStringList codes_;
        for (const StoredItem &s : stored)
            codes_ << s.codigo;
        // The check for sold serials comes first, so a refusal happens before lots and prices are
        // touched.
        removeSerialsOfItems(*c, codes_);
        moveLots(*c, codes, stored, nullptr);
        undoProductChanges(*c, stored);
        // Deletes only the lots' own rows, and finds them through the note's movements, which must
        // still be there.
        removeYieldLots(*c, note.movementDocument());
    };
    return part;
}

void installItemPart(PurchaseNoteWriter &writer, db::Connection &connection,
                     PurchaseNoteWriter::CodeSource codes)
{
    // The writer keeps the part, so the connection passed here must live as long as the writer
    // uses it.
    writer.addPart(itemWriterPart(connection, std::move(codes)));
}

} // namespace kd::purchasing::items
