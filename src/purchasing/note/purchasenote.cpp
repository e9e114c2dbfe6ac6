/*
 * Builds a purchase note in memory, either new with defaults or read from its tables, and keeps
 * its item list in order. The column names and decimals of the two tables come from the schema
 * catalogue and are cached on first use; the writer relies on them to choose and round what it
 * stores. Rows are held by upper-case column name, so reading and writing share one set of keys.
 * Totals are not computed here apart from rtproduto.
 */
#include "purchasing/note/purchasenote.h"

#include "frame/codehelpers.h"
#include "frame/schema/catalogue.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::purchasing {

namespace {

struct TableColumns
{
    QStringList names;
    QHash<QString, int> decimals;
};

TableColumns columnsOf(std::string_view table)
{
    TableColumns out;
    const schema::Table *found = schema::findTable(table);
    // An unknown table gives empty lists instead of an error, so the row inserter would then find
    // no column to write.
    if (!found)
        return out;
    for (const schema::Column &column : found->columns) {
        const QString name = QString::fromLatin1(column.name.data(), int(column.name.size()));
        out.names << name;
        // Just floats with a declared precision get decimals; other columns are missing from the
        // hash, and the lookups below turn that into -1, meaning no rounding.
        if (column.type == schema::ColumnType::Float && column.precision > 0)
            out.decimals.insert(name, column.scale);
    }
    return out;
}

const TableColumns &noteTable()
{
    static const TableColumns columns = columnsOf("C000087");
    return columns;
}

const TableColumns &itemTable()
{
    static const TableColumns columns = columnsOf("C000088");
    return columns;
}

// Upper-cases the names because ColumnRow lookups are case-sensitive. Null columns are set as
// well, so has() is true for them and a later update writes them back.
void readRow(const QSqlQuery &query, ColumnRow &row)
{
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        row.set(record.fieldName(i).toUpper(), query.value(i));
}

} // namespace

// A date set by fresh() is a plain QDate, while a timestamp column read back holds date and time;
// both are accepted. A null or absent value gives an invalid date.
QDate ColumnRow::date(const QString &column) const
{
    const QVariant v = m_values.value(column);
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    return v.toDateTime().date();
}

const QStringList &headerColumns()
{
    return noteTable().names;
}

const QStringList &itemColumns()
{
    return itemTable().names;
}

int headerDecimals(const QString &column)
{
    return noteTable().decimals.value(column, -1);
}

int itemDecimals(const QString &column)
{
    return itemTable().decimals.value(column, -1);
}

// OBS7 starts out with the note's own code. The number, supplier and model stay unset, and
// prepareSave() refuses the note until they are filled.
PurchaseNote PurchaseNote::fresh(const QString &codigo, const QDate &today)
{
    PurchaseNote note;
    note.isNew = true;
    ColumnRow &h = note.header;
    h.set(QStringLiteral("CODIGO"), codigo);
    h.set(QStringLiteral("TIPO"), QStringLiteral("COMPRA P/ REVENDA"));
    h.set(QStringLiteral("DESCONTO_INCIDENTE"), 0);
    h.set(QStringLiteral("INTEGRACAO"), 0);
    h.set(QStringLiteral("OBS7"), codigo);
    h.set(QStringLiteral("SITUACAO"), kSituacao);
    h.set(QStringLiteral("BASEICMS_PRODUTOS"), 1);
    h.set(QStringLiteral("DATA_LANCAMENTO"), today);
    h.set(QStringLiteral("OPERACAO"), QStringLiteral("V"));
    return note;
}

// Leaves display at zeros: storedDisplay() has to fill it from the header before the note is shown
// or saved.
PurchaseNote PurchaseNote::load(db::Connection &connection, const QString &codigo)
{
    PurchaseNote note;
    note.isNew = false;
    QSqlQuery q = db::exec(connection, QStringLiteral("select * from C000087 where CODIGO = ?"),
                           {codigo});
    if (!q.next())
        throw NoteRefused(QStringLiteral("Registro não encontrado!!"), QStringLiteral("Erro"));
    readRow(q, note.header);
    q.finish();
    QSqlQuery items = db::exec(connection,
                               QStringLiteral("select * from C000088 where CODNOTA = ? and "
                                              "CODPRODUTO is not null order by ITEM, CODIGO"),
                               {codigo});
    while (items.next()) {
        PurchaseItem item;
        readRow(items, item);
        note.items.append(item);
        note.rtproduto += item.number(QStringLiteral("TOTAL"));
    }
    items.finish();
    // The repository gets an empty code source because it is used here for reading and draws no
    // new code. Payables are found by number and supplier, not by the note's code.
    payables::PayableRepository repository(connection, {});
    note.payables = repository.listForNote(note.numero(), note.fornecedor());
    return note;
}

int PurchaseNote::itemIndex(const QString &codigo) const
{
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).codigo() == codigo)
            return i;
    }
    return -1;
}

// Numbers follow the list position, so the order of items is what decides ITEM. The writer calls
// this again on each save.
void PurchaseNote::renumber()
{
    for (int i = 0; i < items.size(); ++i)
        items[i].set(QStringLiteral("ITEM"), frame::zerarcodigo(QString::number(i + 1), 3));
}

// Counts the items, which gives a free number as long as they run without gaps; removeItem()
// renumbers to keep it so.
QString PurchaseNote::nextItemNumber() const
{
    return frame::zerarcodigo(QString::number(items.size() + 1), 3);
}

void PurchaseNote::removeItem(const QString &codigo)
{
    const int i = itemIndex(codigo);
    if (i < 0)
        return;
    // Removing 002 of three items turns 003 into 002. The totals still include the removed item
    // until itemTotals() runs, and its stock movement stays until the writer saves. An unknown
    // code changes nothing, pending included.
    items.removeAt(i);
    renumber();
    pending = true;
}

} // namespace kd::purchasing
