/*
 * Answers the order window's questions with selects on the order and supplier tables, asking the
 * database anew on each call. The three searches differ only in their condition and share found().
 * A row that does not exist comes back as 0, an empty text, an empty list or false, not as an
 * error. The connection is held by reference and must outlive this object.
 */
#include "purchasing/orders/purchaseorderreads.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"

#include <QSqlQuery>
#include <QVariant>

namespace kd::purchasing::orders {

PurchaseOrderReads::PurchaseOrderReads(db::Connection &connection)
    : m_connection(connection)
{
}

// The dataset is closed before its SQL changes and reopened after, so whatever it listed before is
// replaced.
void PurchaseOrderReads::openSuppliers(db::Dataset &suppliers)
{
    suppliers.close();
    suppliers.setSql(QStringLiteral("select * from c000009 order by nome"));
    suppliers.open();
}

QStringList PurchaseOrderReads::codes() const
{
    QStringList codes;
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select CODIGO from C000037 order by CODIGO"));
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

int PurchaseOrderReads::state(const QString &codigo) const
{
    QSqlQuery q = db::exec(
        m_connection, QStringLiteral("select SITUACAO from C000037 where CODIGO = ?"), {codigo});
    // 0 is outside OrderState, whose values start at 1, so it cannot be taken for a real state. A
    // null SITUACAO reads as 0 too.
    return q.next() ? q.value(0).toInt() : 0;
}

// `where` is joined straight onto the select, so it must be fixed text with a leading space;
// values go in `params`, in the order of their question marks. The selected columns follow the
// field order of FoundOrder, which is filled by position.
QList<FoundOrder> PurchaseOrderReads::found(const QString &where, const QVariantList &params) const
{
    QList<FoundOrder> orders;
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select CODIGO, NUMERO, DATA, CODFORNECEDOR, TOTAL_NOTA from C000037")
            + where,
        params);
    while (q.next())
        orders.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDate(),
                       q.value(3).toString(), q.value(4).toDouble()});
    return orders;
}

// The range is half open, so a DATA with a time still counts: for 10 March it runs from 00:00 that
// day up to, but not including, 00:00 on 11 March.
QList<FoundOrder> PurchaseOrderReads::ofDay(const QDate &day) const
{
    return found(QStringLiteral(" where DATA >= ? and DATA < ? order by DATA"),
                 {day.startOfDay(), day.addDays(1).startOfDay()});
}

QList<FoundOrder> PurchaseOrderReads::ofSupplier(const QString &fornecedor) const
{
    return found(QStringLiteral(" where CODFORNECEDOR = ? order by NUMERO"), {fornecedor});
}

// Only the column is put in upper case, so the caller must pass `numero` in upper case already:
// "ab12" would not find AB12.
QList<FoundOrder> PurchaseOrderReads::numbered(const QString &numero) const
{
    return found(QStringLiteral(" where upper(NUMERO) = ? order by NUMERO"), {numero});
}

// Leaving out `codigo` keeps an order being changed from matching itself. The number is compared
// as given, without the upper-casing numbered() does.
QString PurchaseOrderReads::sameNumber(const QString &numero, const QString &fornecedor,
                                       const QString &codigo) const
{
    QSqlQuery q = db::exec(m_connection,
                           db::Dialect(m_connection)
                               .firstRows(QStringLiteral("select CODIGO from C000037 where"
                                                         " NUMERO = ? and CODFORNECEDOR = ? and"
                                                         " CODIGO <> ? order by CODIGO"),
                                          1),
                           {numero, fornecedor, codigo});
    return q.next() ? q.value(0).toString() : QString();
}

// A supplier whose NOME is null also gives an empty text; supplierExists() tells that case from a
// missing supplier.
QString PurchaseOrderReads::supplierName(const QString &codigo) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select NOME from C000009 where CODIGO = ?"), {codigo});
    return q.next() ? q.value(0).toString() : QString();
}

bool PurchaseOrderReads::supplierExists(const QString &codigo) const
{
    QSqlQuery q = db::exec(
        m_connection, QStringLiteral("select count(*) from C000009 where CODIGO = ?"), {codigo});
    // count(*) returns a row even when nothing matches, so the value has to be tested, not just
    // next().
    return q.next() && q.value(0).toInt() != 0;
}

QString PurchaseOrderReads::supplierEmail(const QString &codigo) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select EMAIL from C000009 where CODIGO = ?"), {codigo});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

} // namespace kd::purchasing::orders
