#include "purchasing/orders/ordergrids.h"

#include "platform/text/numberformat.h"

#include <QHeaderView>
#include <QTableWidget>

namespace kd::purchasing::orders {

QString shownNumber(double value)
{
    return text::formatFloat(QStringLiteral("#,##0.00"), value);
}

void setUpRowList(QTableWidget *grid, int stretch)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setSectionResizeMode(stretch, QHeaderView::Stretch);
}

} // namespace kd::purchasing::orders
