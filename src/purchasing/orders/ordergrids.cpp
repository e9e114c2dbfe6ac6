/*
 * Formats amounts and builds the tables that the order windows fill with rows. A caller makes a
 * table with newRowList, sets its row count and then fills it row by row.
 */
#include "purchasing/orders/ordergrids.h"

#include "platform/text/numberformat.h"

#include <QHeaderView>
#include <QTableWidget>

namespace kd::purchasing::orders {

QString shownNumber(double value)
{
    return text::formatFloat(QStringLiteral("#,##0.00"), value);
}

QTableWidget *newRowList(QWidget *parent, const QString &objectName, const QStringList &titles,
                         int stretch)
{
    auto *grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(objectName);
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setSectionResizeMode(stretch, QHeaderView::Stretch);
    return grid;
}

// setItem adds no rows, and newRowList starts with none, so the caller must raise the row count
// first. A cell filled again has its old item deleted by the table.
void setRowTexts(QTableWidget *grid, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

} // namespace kd::purchasing::orders
