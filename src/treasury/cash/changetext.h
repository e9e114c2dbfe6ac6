#pragma once

#include <QString>

namespace kd::cash {

// The change handed back as the change dialog shows it: "###,###,##0.00" with the
// Brazilian separators and no currency sign (19.5 gives "19,50", 1500 "1.500,00").
QString changeText(double troco);

} // namespace kd::cash
