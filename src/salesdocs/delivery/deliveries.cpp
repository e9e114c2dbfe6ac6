/*
 * Bounds, orders and stores what leaves with a sale at its closing. Both deliveryList and
 * recordDeliveries pass quantities through deliveredWithin, so lines that were never listed are
 * still stored within bounds. recordDeliveries neither begins nor commits anything: its rows last
 * only if the caller commits the unit of work.
 */
#include "salesdocs/delivery/deliveries.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>

namespace kd::salesdocs {

double deliveredWithin(double sold, double typed)
{
    // The upper bound is kept at 0 or more because std::clamp needs low <= high: sold -2 gives 0,
    // sold 5 with 7 typed gives 5.
    const double kept = std::clamp(typed, 0.0, std::max(sold, 0.0));
    return text::Arredondar(3, kept);
}

QList<DeliveryLine> deliveryList(QList<DeliveryLine> lines)
{
    lines.removeIf([](const DeliveryLine &line) { return line.qtdeVendida <= 0.0; });
    // Items compare as text, so "010" follows "002" thanks to the zero padding.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const DeliveryLine &a, const DeliveryLine &b) { return a.item < b.item; });
    for (DeliveryLine &line : lines)
        line.qtdeEntregue = deliveredWithin(line.qtdeVendida, line.qtdeEntregue);
    return lines;
}

void recordDeliveries(db::Connection &connection, db::Transaction &unitOfWork,
                      const DeliveryContext &context, const QList<DeliveryLine> &lines)
{
    (void)unitOfWork; // the rows join it: the statements run on its connection
    if (lines.isEmpty())
        return;
    QSqlQuery insert = db::prepare(
        connection, QStringLiteral("insert into c000115 (CODVENDA, CODPRODUTO, QTDE_ENTREGUE, "
                                   "QTDE_VENDIDA, CODCLIENTE, DATA_VENDA, DATA_ENTREGA) "
                                   "values (?, ?, ?, ?, ?, ?, ?)"));
    const QDateTime day = context.saleDate.startOfDay();
    for (const DeliveryLine &line : lines) {
        db::bindAndExec(insert,
                        {context.saleCode, line.codigo,
                         deliveredWithin(line.qtdeVendida, line.qtdeEntregue),
                         text::Arredondar(3, line.qtdeVendida), context.customer, day, day});
    }
}

} // namespace kd::salesdocs
