/*
 * Reads numbers typed or stored as text: wholeNumber() accepts or refuses the text as a whole,
 * while GetStrNumber() keeps whatever digits it holds.
 */
#include "fuelstation/fuelnumbers.h"

namespace kd::fuelstation {

std::optional<int> wholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Tested by hand because toInt would accept a sign: "-5" and "+5" give nothing, "007" gives 7.
    for (QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    // Digits alone can still overflow an int, as "3000000000" does.
    if (!ok)
        return std::nullopt;
    return value;
}

QString GetStrNumber(const QString &text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

} // namespace kd::fuelstation
