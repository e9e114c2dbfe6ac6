#pragma once

#include "platform/error/error.h"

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

// The one reader of numbers that a person types or that formatFloat wrote: an optional
// sign, blanks and a literal prefix or suffix ("R$ ", " kg", "%") passed over, and the
// separators as a Brazilian user means them: "10,25", "1.500,50" and "1.234.567" as
// formatFloat writes them, and also "10.25", "1500.50" and "1,500.50" (the last of "," and
// "." is the decimal one when both stand; "." alone groups thousands only when every group
// after the first has three digits, as in "1.500"). Nothing for anything else ("10.2.5",
// "1,2,3", "abc", an empty text).
std::optional<double> parseFloat(const QString &text);

// A typed number that is not one; its text names the field, for the window to show.
class NumberError : public Error
{
public:
    NumberError(const QString &field, const QString &typed);
    const QString &field() const { return m_field; }

private:
    QString m_field;
};

// The number typed into the box named `field` (its caption as the user sees it): `whenEmpty`
// for a blank box, else parseFloat's reading. Throws NumberError for text that is no number.
double readNumber(const QString &text, const QString &field, double whenEmpty = 0);

} // namespace kd::text
