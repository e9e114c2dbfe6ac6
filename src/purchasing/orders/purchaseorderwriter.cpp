/*
 * Stores, removes and changes the state of purchase orders in C000037 (header), C000038 (items)
 * and C000039 (grid rows). Each of the three operations runs in its own transaction inside
 * db::retryOnLostRace, so the bodies are written to be run again from the start. save hands a
 * recounted copy to writeDocument, which replaces the child rows instead of comparing them, and
 * the caller's order changes only after the commit. Header and item values pass through
 * orderStored on their way to the database.
 */
#include "purchasing/orders/purchaseorderwriter.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"

#include <QSqlQuery>

namespace kd::purchasing::orders {

namespace {

// Covers header and item columns together, because orderStored serves both tables. An amount
// column missing from this list is stored with whatever decimals its double carries.
bool isMoneyColumn(const QString &column)
{
    return column == QLatin1String("TOTAL_NOTA") || column == QLatin1String("QTDE")
           || column == QLatin1String("UNITARIO") || column == QLatin1String("TOTAL")
           || column == QLatin1String("RECEBIDO");
}

// A value as its column stores it: amounts and quantities to two decimals, halves away from
// zero; dates as timestamps; an empty date as null.
QVariant orderStored(const QString &column, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return value;
    if (isMoneyColumn(column))
        return text::Arredondar(2, value.toDouble());
    if (value.metaType().id() == QMetaType::QDate) {
        const QDate d = value.toDate();
        // A variant can hold an invalid QDate without being null itself, so validity is tested on
        // the date.
        return d.isValid() ? QVariant(d.startOfDay()) : QVariant(QMetaType(QMetaType::QDateTime));
    }
    return value;
}

void insertRow(db::Connection &connection, const QString &table, const QStringList &columns,
               const ColumnRow &row)
{
    QStringList names, marks;
    QVariantList values;
    // The three lists grow together, so the nth mark binds the nth value. A column the row lacks
    // is left out of the statement and takes the table's default.
    for (const QString &column : columns) {
        if (!row.has(column))
            continue;
        names << column;
        marks << QStringLiteral("?");
        values << orderStored(column, row.value(column));
    }
    db::exec(connection,
             QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
             values);
}

} // namespace

PurchaseOrderWriter::PurchaseOrderWriter(db::Connection &connection, UserLog userLog)
    : m_connection(connection)
    , m_userLog(std::move(userLog))
{
}

void PurchaseOrderWriter::step(Step s)
{
    if (m_hook)
        m_hook(s);
}

bool PurchaseOrderWriter::duplicateExists(db::Connection &connection, const PurchaseOrder &order)
{
    return db::scalar(connection,
                      QStringLiteral("select count(*) from C000037 where NUMERO = ? and "
                                     "CODFORNECEDOR = ? and CODIGO <> ?"),
                      {order.numero(), order.fornecedor(), order.codigo()})
               .toInt()
           > 0;
}

void PurchaseOrderWriter::save(PurchaseOrder &order)
{
    if (order.items.isEmpty())
        throw OrderRefused(emptyMessage());
    // The work is done on a copy: if the write fails, the caller's order keeps isNew, so the next
    // attempt still inserts instead of updating a row that was never stored.
    PurchaseOrder written = order;
    written.recount();
    db::retryOnLostRace(m_connection, [&] {
        db::Transaction tx(m_connection);
        writeDocument(written);
        if (m_userLog)
            m_userLog((written.isNew ? QStringLiteral("Incluiu Pedido Compra - ")
                                     : QStringLiteral("Alterou Pedido Compra - "))
                          + written.numero(),
                      written.isNew ? 1 : 2);
        tx.commit();
    });
    written.isNew = false;
    order = written;
}

void PurchaseOrderWriter::writeDocument(const PurchaseOrder &order)
{
    const QString codigo = order.codigo();
    if (order.isNew) {
        insertRow(m_connection, QStringLiteral("C000037"), orderColumns(), order.header);
    } else {
        QStringList sets;
        QVariantList values;
        for (const QString &column : orderColumns()) {
            // CODIGO is the key and goes into the where clause instead; a column the document
            // lacks keeps its stored value. With only NUMERO and TOTAL_NOTA held, the text is "set
            // NUMERO = ?, TOTAL_NOTA = ?" and the values are number, total, codigo.
            if (column == QLatin1String("CODIGO") || !order.header.has(column))
                continue;
            sets << column + QStringLiteral(" = ?");
            values << orderStored(column, order.header.value(column));
        }
        values << codigo;
        QSqlQuery q = db::exec(m_connection,
                               QStringLiteral("update C000037 set %1 where CODIGO = ?")
                                   .arg(sets.join(QStringLiteral(", "))),
                               values);
        if (q.numRowsAffected() != 1)
            throw OrderRefused(QStringLiteral("Este pedido foi excluído em outro terminal!"),
                               QStringLiteral("Erro!"));
    }
    step(Step::Header);
    // Grid rows carry the item code in CODITEM, so they go before the items here and come back
    // after them below.
    db::exec(m_connection, QStringLiteral("delete from C000039 where CODNOTA = ?"), {codigo});
    db::exec(m_connection, QStringLiteral("delete from C000038 where CODNOTA = ?"), {codigo});
    // A copy, since CODNOTA is set on it while the order is const; this ties the item to the order
    // whatever it held before.
    for (OrderItem item : order.items) {
        item.set(QStringLiteral("CODNOTA"), codigo);
        insertRow(m_connection, QStringLiteral("C000038"), orderItemColumns(), item);
    }
    step(Step::Items);
    for (const OrderItem &item : order.items) {
        for (const OrderGridRow &row : item.grid)
            db::exec(m_connection,
                     QStringLiteral("insert into C000039 (CODIGO, CODPRODUTO, CODNOTA, CODITEM,"
                                    " CODGRADE, QTDE, QTDE_REC) values (?, ?, ?, ?, ?, ?, ?)"),
                     {row.codigo, item.produto(), codigo, item.codigo(), row.codgrade,
                      text::Arredondar(2, row.qtde), text::Arredondar(2, row.qtdeRec)});
    }
    step(Step::Grid);
}

// No affected-row count is tested here, so removing an order that is already gone also ends
// normally, log line included.
void PurchaseOrderWriter::remove(const PurchaseOrder &order)
{
    db::retryOnLostRace(m_connection, [&] {
        db::Transaction tx(m_connection);
        const QString codigo = order.codigo();
        db::exec(m_connection, QStringLiteral("delete from C000039 where CODNOTA = ?"), {codigo});
        db::exec(m_connection, QStringLiteral("delete from C000038 where CODNOTA = ?"), {codigo});
        if (m_userLog)
            m_userLog(QStringLiteral("Excluiu Pedido Compra - ") + order.numero(), 3);
        db::exec(m_connection, QStringLiteral("delete from C000037 where CODIGO = ?"), {codigo});
        tx.commit();
    });
}

bool PurchaseOrderWriter::changeState(const QString &codigo, int from, int to)
{
    bool changed = false;
    db::retryOnLostRace(m_connection, [&] {
        db::Transaction tx(m_connection);
        QSqlQuery q = db::exec(
            m_connection,
            QStringLiteral("update C000037 set SITUACAO = ? where CODIGO = ? and SITUACAO = ?"),
            {to, codigo, from});
        // Assigned rather than accumulated, so a repeated attempt starts afresh. If two
        // workstations both ask to leave the same state, the first update moves SITUACAO and the
        // second matches no row, which gives false.
        changed = q.numRowsAffected() == 1;
        step(Step::State);
        tx.commit();
    });
    return changed;
}

} // namespace kd::purchasing::orders
