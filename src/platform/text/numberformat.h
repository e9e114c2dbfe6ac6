#pragma once

#include "platform/error/error.h"
#include "platform/text/decimal4.h"
#include "platform/text/money.h"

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

// What a typed number may be: the column's decimals (more are rounded half away from zero;
// -1 keeps what was typed) and whether it may be negative.
struct NumberRule
{
    int decimals = -1;
    bool negative = true;

    static constexpr NumberRule amount(int decimals = 2) { return {decimals, false}; }
    static constexpr NumberRule quantity(int decimals = 3) { return {decimals, false}; }
    static constexpr NumberRule percentage(int decimals = 2) { return {decimals, false}; }
    static constexpr NumberRule signedAmount(int decimals = 2) { return {decimals, true}; }
};

// A typed number that is not one, or one the field does not take; its text names the field,
// for the window to show.
class NumberError : public Error
{
public:
    enum class Why { NotANumber, Negative };
    NumberError(const QString &field, const QString &typed, Why why = Why::NotANumber);
    const QString &field() const { return m_field; }

private:
    QString m_field;
};

// The number typed into the box named `field` (its caption as the user sees it): `whenEmpty`
// for a blank box, else parseFloat's reading. Throws NumberError for text that is no number.
double readNumber(const QString &text, const QString &field, double whenEmpty = 0);
// The same under a rule: rounded to its decimals, a negative refused where it allows none.
double readNumber(const QString &text, const QString &field, NumberRule rule,
                  double whenEmpty = 0);
// An amount: rounded to the cent. Throws NumberError (a negative only under a signed rule).
Money readMoney(const QString &text, const QString &field, Money whenEmpty = {},
                NumberRule rule = NumberRule::amount());
// A quantity, percentage or four-place amount of the fiscal documents.
Decimal4 readDecimal4(const QString &text, const QString &field, NumberRule rule,
                      Decimal4 whenEmpty = {});

} // namespace kd::text
