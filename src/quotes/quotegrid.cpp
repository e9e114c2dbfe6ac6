/*
 * Builds and fills read-only record lists: makeQuoteGrid fixes the columns from the titles,
 * fillQuoteGrid puts texts into them by position, and quoteMoney gives amounts as text with two
 * decimals.
 */
#include "quotes/quotegrid.h"

#include "platform/text/numberformat.h"

#include <QHeaderView>
#include <QTableWidget>

namespace kd::quotes {

// The parent owns the grid. Selection goes by whole single rows, so the current row stands for one
// record.
QTableWidget *makeQuoteGrid(QWidget *parent, const char *name, const QStringList &titles)
{
    auto *grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Texts beyond the last title are dropped. An empty list leaves no current cell.
void fillQuoteGrid(QTableWidget *grid, const QList<QStringList> &rows)
{
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size() && c < grid->columnCount(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
    }
    if (!rows.isEmpty())
        grid->setCurrentCell(0, 0);
}

QString quoteMoney(double v)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), v);
}

} // namespace kd::quotes
