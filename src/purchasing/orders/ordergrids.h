#pragma once

// What the order windows share in showing rows: numbers as the shop reads them and the
// read-only lists of rows.

#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;

namespace kd::purchasing::orders {

// "1.234,50": two decimals, Brazilian separators whatever the machine's locale.
QString shownNumber(double value);

// A list of whole rows the user picks from but does not type into, with its column titles;
// `stretch` is the column that takes the free width.
QTableWidget *newRowList(QWidget *parent, const QString &objectName, const QStringList &titles,
                         int stretch);
// The texts of one row, one per column.
void setRowTexts(QTableWidget *grid, int row, const QStringList &cells);

} // namespace kd::purchasing::orders
