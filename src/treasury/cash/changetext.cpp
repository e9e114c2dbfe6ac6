/*
 * Leaves grouping, separators and rounding to formatFloat; only the pattern is set here.
 */
#include "treasury/cash/changetext.h"

#include "platform/text/numberformat.h"

namespace kd::cash {

QString changeText(double troco)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), troco);
}

} // namespace kd::cash
