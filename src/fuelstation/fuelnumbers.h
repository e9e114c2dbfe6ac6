#pragma once

#include "platform/text/numberformat.h"

#include <QString>

#include <optional>

namespace kd::fuelstation {

// A tank, pump or nozzle number: a whole number, optionally blank-padded; nothing for an
// empty text, a fraction or letters.
std::optional<int> wholeNumber(const QString &text);

// GetStrNumber: only the characters "0" to "9" of text.
QString GetStrNumber(const QString &text);

// Litres and the price of a litre are kept at the pumps' three places, not at the cent.
inline double pumpMeasure(double value)
{
    return text::Arredondar(3, value);
}

} // namespace kd::fuelstation
