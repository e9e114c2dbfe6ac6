#pragma once

#include <QString>

#include <optional>

// Numbers as the system shows and stores them: Brazilian separators ("1.234,56") whatever
// the machine's locale, and rounding with halves away from zero.
namespace kd::text {

// Rounds to `Decimals` decimals, halves away from zero, after dropping the noise beyond
// 15 significant digits (so 2.675 gives 2.68 and 1.005 gives 1.01). Negative decimals
// round to tens, hundreds...
double Arredondar(int Decimals, double Value);

// Formats `v` by a pattern mask: "0" a digit always shown, "#" a digit shown when
// significant, "." the decimal point (written ","), "," anywhere asks for thousands
// separators ("."), "E+00" / "E-00" scientific form, text in quotes and any other
// character literal, up to three sections "positive;negative;zero". The last digit is
// rounded half away from zero. An empty mask gives the general form (15 digits).
QString formatFloat(const QString &mask, double v);

// Reads what formatFloat writes: optional sign, digits with or without "." every three,
// "," before the decimals; blanks and a literal prefix or suffix ("R$ ", " kg", "%") are
// passed over. Nothing when the text holds no such number.
std::optional<double> parseFloat(const QString &text);

} // namespace kd::text
