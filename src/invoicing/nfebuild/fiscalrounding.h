#pragma once

// The NF-e build's own fiscal arithmetic: ABNT NBR 5891 rounding, the half-even conversion
// of database doubles to four decimals, the cNF generator and Brazilian number texts.

#include "platform/text/decimal4.h"

#include <QString>

#include <cstdint>

namespace kd::invoicing::nfebuild {

// ABNT NBR 5891 to `decimals` (0 to 3): above half up, below half down, an exact half to the even
// digit; a half counts as exact when what follows it is below 0.00001.
text::Decimal4 abnt(double value, int decimals);
// A double from the database into the document: four decimals, an exact half to even.
text::Decimal4 conv4(double value);
// Two decimals, an exact half to even (the DIFAL sums, the billing values).
text::Decimal4 even2(text::Decimal4 value);

// cNF of an invoice number: the seed is the number, seed = seed * 134775813 + 1 (mod 2^32),
// and cNF the seed times 99999999 over 2^32, so a rebuild gives the same key.
int codigoNumerico(std::uint32_t numero);

// "1.234,50" with `decimals` decimals, a comma and thousands points whatever the locale.
QString brazilian(text::Decimal4 value, int decimals = 2, bool thousands = true);

} // namespace kd::invoicing::nfebuild
