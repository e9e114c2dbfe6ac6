#pragma once

// What the order windows share in showing rows: numbers as the shop reads them and the
// read-only lists of rows.

#include <QString>

class QTableWidget;

namespace kd::purchasing::orders {

// "1.234,50": two decimals, Brazilian separators whatever the machine's locale.
QString shownNumber(double value);

// A list of whole rows the user picks from but does not type into; `stretch` is the column
// that takes the free width.
void setUpRowList(QTableWidget *grid, int stretch);

} // namespace kd::purchasing::orders
