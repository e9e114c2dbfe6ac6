#include "catalogue/variants/movementmonths.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariantList>

namespace kd::catalogue {

namespace {

// The first day of the month `back` months before today's (0: this month, -1: the next).
QDate monthStart(const QDate &today, int back)
{
    return QDate(today.year(), today.month(), 1).addMonths(-back);
}

} // namespace

QStringList monthLabels(const QDate &today)
{
    QStringList labels;
    for (int back = 11; back >= 0; --back)
        labels << monthStart(today, back).toString(QStringLiteral("MM/yyyy"));
    return labels;
}

MovementMonths movementMonths(db::Connection &connection, const QString &product, bool sales,
                              const QDate &today)
{
    MovementMonths out;
    out.labels = monthLabels(today);
    const QDate first = monthStart(today, 11);
    const QDate end = monthStart(today, -1);
    // The product's rows of the year, put into their months here: one plain statement that
    // every engine takes alike.
    QSqlQuery q = db::exec(
        connection,
        QStringLiteral("select DATA, QTDE from C000032 where CODPRODUTO = ?"
                       " and DATA >= ? and DATA < ? and ")
            + (sales ? QStringLiteral("MOVIMENTO in (2, 9)") : QStringLiteral("MOVIMENTO = 1")),
        {product, QDateTime(first, QTime()), QDateTime(end, QTime())});
    while (q.next()) {
        const QDate day = q.value(0).toDateTime().date();
        const int month = (day.year() - first.year()) * 12 + day.month() - first.month();
        if (month >= 0 && month < 12)
            out.quantities[std::size_t(month)] += q.value(1).toDouble();
    }
    return out;
}

} // namespace kd::catalogue
