/*
 * Builds the rows of the service order list from a filter. selectOrders() assembles one statement,
 * adding a condition for each filter in use, and takes its sort column from orderColumnOf().
 * Customer names are filled in by a second query once the orders are read.
 */
#include "serviceorders/list/oslist.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariantList>

namespace kd::serviceorders {

// Accepts a column title or the column's own name, whatever the case or surrounding blanks: "
// abertura " gives DATA. An unknown title gives an empty string, which the caller turns into
// CODIGO. CLIENTE sorts by customer code, since names are not part of the order query.
QString orderColumnOf(const QString &title)
{
    // Only these names reach the statement.
    static const QHash<QString, QString> columns = {
        {QStringLiteral("NO."), QStringLiteral("CODIGO")},
        {QStringLiteral("CODIGO"), QStringLiteral("CODIGO")},
        {QStringLiteral("CUP.FISCAL"), QStringLiteral("NUMERO_CUPOM_FISCAL")},
        {QStringLiteral("NUMERO_CUPOM_FISCAL"), QStringLiteral("NUMERO_CUPOM_FISCAL")},
        {QStringLiteral("ABERTURA"), QStringLiteral("DATA")},
        {QStringLiteral("DATA"), QStringLiteral("DATA")},
        {QStringLiteral("CONCLUSÃO"), QStringLiteral("CONCLUSAO_DATA")},
        {QStringLiteral("CONCLUSAO_DATA"), QStringLiteral("CONCLUSAO_DATA")},
        {QStringLiteral("CLIENTE"), QStringLiteral("CODCLIENTE")},
        {QStringLiteral("TOTAL-R$"), QStringLiteral("TOTAL")},
        {QStringLiteral("TOTAL"), QStringLiteral("TOTAL")},
        {QStringLiteral("SERIAL / PLACA"), QStringLiteral("SERIAL")},
        {QStringLiteral("SERIAL"), QStringLiteral("SERIAL")},
    };
    return columns.value(title.trimmed().toUpper());
}

QList<OsListRow> selectOrders(db::Connection &connection, const OsListFilter &filter)
{
    QString sql = QStringLiteral(
        "select o.codigo, o.st, o.numero_cupom_fiscal, cast(o.data as date), "
        "cast(o.conclusao_data as date), o.codcliente, o.total, o.serial, o.situacao "
        "from c000051 o where o.data >= ? and o.data < ?");
    // The upper bound is the start of the day after the last one, so orders with a time of day on
    // that date are included: 1 to 31 March becomes from 1 March 00:00 to before 1 April 00:00.
    QVariantList params{filter.from.startOfDay(), filter.to.addDays(1).startOfDay()};
    // TODAS adds no condition; other values match as a prefix.
    if (filter.situacao != QLatin1String("TODAS")) {
        sql += QStringLiteral(" and o.situacao like ?");
        params << filter.situacao + u'%';
    }
    if (!filter.customer.isEmpty()) {
        sql += QStringLiteral(" and o.codcliente = ?");
        params << filter.customer.left(6);
    }
    const QString column = orderColumnOf(filter.orderBy).isEmpty() ? QStringLiteral("CODIGO")
                                                                   : orderColumnOf(filter.orderBy);
    // A column name cannot be a bound parameter, so it is joined into the text. The order code as
    // second key keeps rows with equal values in a steady order.
    sql += QStringLiteral(" order by o.") + column + QStringLiteral(", o.codigo");
    QSqlQuery q = db::exec(connection, sql, params);
    // Names once per customer, not once per order.
    QHash<QString, QString> names;
    QList<OsListRow> rows;
    while (q.next()) {
        OsListRow r;
        r.codigo = q.value(0).toString();
        r.st = q.value(1).toInt();
        r.cupom = q.value(2).toString().trimmed();
        r.data = q.value(3).toDate();
        r.conclusao = q.value(4).toDate();
        r.codcliente = q.value(5).toString();
        r.total = q.value(6).toDouble();
        r.serial = q.value(7).toString().trimmed();
        r.situacao = q.value(8).toString().trimmed();
        // Notes the code with an empty name; repeated customers share one entry.
        names.insert(r.codcliente, QString());
        rows << r;
    }
    if (!names.isEmpty()) {
        QSqlQuery customers = db::exec(connection,
                                       QStringLiteral("select codigo, nome from c000007"));
        while (customers.next()) {
            // Both sides are compared as stored, without trimming. A code with no customer row
            // keeps its empty name.
            const QString code = customers.value(0).toString();
            if (names.contains(code))
                names[code] = customers.value(1).toString().trimmed();
        }
        for (OsListRow &r : rows)
            r.cliente = names.value(r.codcliente);
    }
    return rows;
}

} // namespace kd::serviceorders
