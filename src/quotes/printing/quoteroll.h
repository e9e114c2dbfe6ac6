#pragma once

// The quote's 48-column roll receipt: header of the issuer, the quote and its customer, two
// lines per item, the totals beside four remark columns, one line per instalment, the
// signature line and the paper feed. One copy, no page breaks.

#include "platform/textprint/textdocument.h"
#include "quotes/printing/quoteprintdata.h"

#include <QByteArrayView>

namespace kd::quotes::printing {

namespace rollcodes {
// 12 cpi, condensed, double-strike and double width off.
inline constexpr QByteArrayView kCondensed("\x1B\x4D\x0F\x1B\x48\x14");
// Condensed off, double-strike on, double width off.
inline constexpr QByteArrayView kTitle("\x12\x1B\x47\x14");
// Condensed, double-strike off, double width off.
inline constexpr QByteArrayView kRoll("\x0F\x1B\x48\x14");
// Condensed off, double-strike off, double width to the end of the line.
inline constexpr QByteArrayView kBanner("\x12\x1B\x48\x0E");
} // namespace rollcodes

textprint::TextDocument quoteRoll(const QuotePrintData &data);

// A centred field of the roll: blanks on both sides up to 52, the rest cut.
QString rollCentred(const QString &text);

} // namespace kd::quotes::printing
