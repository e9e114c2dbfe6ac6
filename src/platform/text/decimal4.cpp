/*
 * Does the arithmetic, rounding, reading and writing of a decimal number held as a 64-bit count of
 * ten-thousandths. Products, quotients and rounding go through 128-bit intermediates: roundDiv
 * settles the lost part and clamp brings the result back into 64 bits, so these saturate at the
 * ends of the range instead of wrapping. Doubles enter through unitsOf, which works on their
 * decimal digits. Text enters through the strict parse or the lenient readDecimalOf, and both
 * refuse what they cannot read by returning nothing.
 */
#include "platform/text/decimal4.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kd::text {

namespace {

using Wide = __int128;

constexpr std::int64_t maxUnits = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t minUnits = std::numeric_limits<std::int64_t>::min();

// 64 bits without sign hold powers up to 10^19; callers here ask for 18 at most.
constexpr std::uint64_t pow10(int n)
{
    std::uint64_t result = 1;
    while (n-- > 0)
        result *= 10;
    return result;
}

std::int64_t clamp(Wide value)
{
    if (value > maxUnits)
        return maxUnits;
    if (value < minUnits)
        return minUnits;
    return static_cast<std::int64_t>(value);
}

// num / den rounded half away from zero, or to the even quotient.
Wide roundDiv(Wide num, Wide den, Rounding rounding = Rounding::HalfAwayFromZero)
{
    // Division truncates toward zero and the remainder takes the sign of num, so only its size is
    // compared with half of den. 23450 / 100 leaves 234 and 50, exactly a half: away from zero
    // gives 235, half to even keeps 234.
    Wide quotient = num / den;
    const Wide remainder = num % den;
    const Wide twice = remainder < 0 ? -2 * remainder : 2 * remainder;
    const Wide magnitude = den < 0 ? -den : den;
    const bool away = twice > magnitude
                      || (twice == magnitude
                          && (rounding == Rounding::HalfAwayFromZero || quotient % 2 != 0));
    // The direction comes from the operands, not from the quotient, which may be 0 and have lost
    // its sign: -60 / 100 must become -1.
    if (away)
        quotient += ((num < 0) != (den < 0)) ? -1 : 1;
    return quotient;
}

// The double's 15 significant digits as ten-thousandths, so the noise of its binary form
// (2.675 is 2.67499999...) does not decide the rounding.
std::int64_t unitsOf(double value, Rounding rounding = Rounding::HalfAwayFromZero)
{
    if (std::isnan(value))
        return 0;
    if (std::isinf(value))
        return value > 0 ? maxUnits : minUnits;
    char text[40];
    // Fourteen digits after the point plus the one before it make the 15 significant digits, in
    // the form "2.00005000000000e+00".
    const auto result = std::to_chars(text, text + sizeof text, value,
                                      std::chars_format::scientific, 14);
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::uint64_t mantissa = 0;
    // The digits are gathered without the point, so 2.00005 becomes 200005000000000.
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    int exponent = 0;
    // from_chars accepts a minus but no plus, so the plus of the exponent is stepped over.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, exponent);
    // value = mantissa * 10^(exponent - 14); one unit is 10^-4.
    const int shift = exponent - 10;
    Wide units;
    // With exponent 0 the shift is -10: 200005000000000 / 10^10 is 20000.5 units, a true half,
    // which becomes 20001 away from zero and 20000 to even.
    if (shift >= 0) {
        // The mantissa of such a value is at least 10^14, so it is far past the range already;
        // leaving here also keeps pow10 and the product within their types.
        if (shift > 18)
            return negative ? minUnits : maxUnits;
        units = static_cast<Wide>(mantissa) * static_cast<Wide>(pow10(shift));
    } else if (-shift > 18) {
        // Fifteen digits divided by 10^19 or more stay below half a unit, so the result is 0 under
        // either rounding.
        units = 0;
    } else {
        units = roundDiv(static_cast<Wide>(mantissa), static_cast<Wide>(pow10(-shift)), rounding);
    }
    return clamp(negative ? -units : units);
}

void checkDecimals(int decimals)
{
    if (decimals < 0 || decimals > 4)
        throw std::out_of_range("Decimal4: decimals must lie from 0 to 4");
}

} // namespace

Decimal4::Decimal4(double value)
    : m_units(unitsOf(value))
{
}

Decimal4 Decimal4::fromDouble(double value, Rounding rounding)
{
    return fromUnits(unitsOf(value, rounding));
}

// Either side of the point may be empty but not both: "5." and "-.5" read, "-" and "." do not.
// "1.23456" collects 10000 + 2000 + 300 + 40 + 5 units, and the fifth decimal raises 12345 to
// 12346. Later decimals no longer count but must still be digits, so a second point is refused.
std::optional<Decimal4> Decimal4::parse(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? std::string_view()
                                                                      : text.substr(point + 1);
    if (whole.empty() && decimals.empty())
        return std::nullopt;
    // 64 bits without sign hold every step: a whole part past what four decimals leave of
    // the range is refused before it could overflow.
    std::uint64_t units = 0;
    for (char c : whole) {
        if (c < '0' || c > '9' || units > static_cast<std::uint64_t>(maxUnits / Scale))
            return std::nullopt;
        units = units * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // The test inside the loop sees the value before each digit is added; this one covers the last
    // digit, ahead of the multiplication.
    if (units > static_cast<std::uint64_t>(maxUnits / Scale))
        return std::nullopt;
    units *= Scale;
    // Ten-thousandths the first four decimals are worth, without a division per digit.
    static constexpr int places[4] = {1000, 100, 10, 1};
    bool roundUp = false;
    for (std::size_t i = 0; i < decimals.size(); ++i) {
        const char c = decimals[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        if (i < 4) {
            units += static_cast<std::uint64_t>((c - '0') * places[i]);
        } else if (i == 4) {
            roundUp = c >= '5';
        }
    }
    if (roundUp)
        ++units;
    // Decimals can still pass the limit when the whole part is the largest one allowed. The
    // magnitude is tested before the sign is applied, so the lowest 64-bit value is refused too.
    if (units > static_cast<std::uint64_t>(maxUnits))
        return std::nullopt;
    const auto exact = static_cast<std::int64_t>(units);
    return fromUnits(negative ? -exact : exact);
}

Decimal4 Decimal4::rounded(int decimals) const
{
    return rounded(decimals, Rounding::HalfAwayFromZero);
}

Decimal4 Decimal4::rounded(int decimals, Rounding rounding) const
{
    checkDecimals(decimals);
    const auto step = static_cast<Wide>(pow10(4 - decimals));
    // Divides down to the wanted decimals and multiplies back, so the scale stays at four: 2.345
    // to two decimals goes 23450, 235, 23500. Near the ends of the range the multiple can exceed
    // 64 bits, hence the wide step and clamp.
    return fromUnits(clamp(roundDiv(m_units, step, rounding) * step));
}

std::string Decimal4::picture(std::string_view picture, Rounding rounding, char separator) const
{
    const std::size_t point = picture.find('.');
    const std::size_t integers = point == std::string_view::npos ? picture.size() : point;
    const std::size_t decimals = point == std::string_view::npos ? 0 : picture.size() - point - 1;
    // A second point passes the character test, so it is searched for separately.
    const bool zerosOnly = picture.find_first_not_of(".0") == std::string_view::npos
                           && picture.find('.', integers + 1) == std::string_view::npos;
    if (!zerosOnly || integers == 0 || decimals > 4)
        throw std::invalid_argument("Decimal4: picture of zeros and one point expected");
    // Rounding comes before the sign is taken, so -0.001 on "0.00" is written "0,00" without a
    // minus.
    const std::int64_t units = rounded(static_cast<int>(decimals), rounding).m_units;
    const bool negative = units < 0;
    // Negating in unsigned arithmetic also works for the lowest value, whose positive counterpart
    // does not fit the signed type.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units)
                                             : static_cast<std::uint64_t>(units);
    std::string whole = std::to_string(magnitude / Scale);
    if (whole.size() < integers)
        whole.insert(0, integers - whole.size(), '0');
    std::string result = negative ? "-" + whole : whole;
    if (decimals > 0) {
        // Adding Scale puts a 1 in front and so keeps leading zeros: 0.05 leaves 500, "10500", and
        // two characters after the 1 give "05".
        const std::string fraction = std::to_string(magnitude % Scale + Scale); // "1xxxx"
        result += separator;
        result += fraction.substr(1, decimals);
    }
    return result;
}

std::string Decimal4::toString(int decimals) const
{
    // rounded refuses decimals outside 0 to 4 by throwing, which keeps the substr below within the
    // five characters of the fraction.
    const std::int64_t units = rounded(decimals).m_units;
    const bool negative = units < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units)
                                             : static_cast<std::uint64_t>(units);
    std::string result = negative ? "-" : "";
    result += std::to_string(magnitude / Scale);
    if (decimals > 0) {
        const std::string fraction = std::to_string(magnitude % Scale + Scale); // "1xxxx"
        result += '.';
        result += fraction.substr(1, static_cast<std::size_t>(decimals));
    }
    return result;
}

Decimal4 &Decimal4::operator*=(Decimal4 other)
{
    // Both factors carry the scale, so one is divided out: 1.5 * 2.5 is 15000 * 25000 / 10000 =
    // 37500 units.
    m_units = clamp(roundDiv(static_cast<Wide>(m_units) * other.m_units, Scale));
    return *this;
}

Decimal4 &Decimal4::operator/=(Decimal4 other)
{
    if (other.m_units == 0)
        throw std::domain_error("Decimal4: division by zero");
    // Scaling up before dividing keeps the four decimals: 2 / 3 is 20000 * 10000 / 30000, rounded
    // to 6667 units.
    m_units = clamp(roundDiv(static_cast<Wide>(m_units) * Scale, other.m_units));
    return *this;
}

namespace {

// One scan, no copies: the run reads every amount of a year's file through here.
template<typename Char>
std::optional<Decimal4> readDecimalOf(std::basic_string_view<Char> body)
{
    bool negative = false;
    if (!body.empty() && (body.front() == Char('-') || body.front() == Char('+'))) {
        negative = body.front() == Char('-');
        body.remove_prefix(1);
    }
    if (body.empty())
        return std::nullopt;
    std::size_t last = std::basic_string_view<Char>::npos;
    std::size_t marks = 0; // how often the last kind of mark stands
    // Runs from the end, so the first mark met is the last in the text; the count then covers
    // marks of that same kind only.
    for (std::size_t i = body.size(); i-- > 0;) {
        if (body[i] == Char(',') || body[i] == Char('.')) {
            if (last == std::basic_string_view<Char>::npos)
                last = i;
            if (body[i] == body[last])
                ++marks;
        }
    }
    const bool hasMark = last != std::basic_string_view<Char>::npos;
    // A last mark standing once is the decimal point and the other kind groups: "1.500,50" splits
    // at the comma. In "1.234.567" the point stands twice, so it groups and the whole text is
    // integer.
    const std::size_t decimalAt = hasMark && marks == 1 ? last : body.size();
    const Char grouping = !hasMark    ? Char(0)
                          : marks > 1 ? body[last]
                                      : (body[last] == Char(',') ? Char('.') : Char(','));
    std::int64_t units = 0;
    std::size_t group = 0;
    bool grouped = false;
    bool anyDigit = false;
    for (std::size_t i = 0; i < decimalAt; ++i) {
        const Char c = body[i];
        if (c == grouping && grouping != Char(0)) {
            // Thousands groups: one to three digits first, then exactly three each.
            if (grouped ? group != 3 : (group == 0 || group > 3))
                return std::nullopt;
            grouped = true;
            group = 0;
        } else if (c >= Char('0') && c <= Char('9')) {
            units = units * 10 + (c - Char('0'));
            // Tested after each digit, so neither the next step nor the multiplication by Scale
            // overflows.
            if (units > maxUnits / Decimal4::Scale)
                return std::nullopt;
            ++group;
            anyDigit = true;
        } else {
            return std::nullopt;
        }
    }
    // The last group has no mark after it to trigger the check above; without this "1.234.56"
    // would read.
    if (grouped && group != 3)
        return std::nullopt;
    units *= Decimal4::Scale;
    std::int64_t place = Decimal4::Scale;
    for (std::size_t i = decimalAt + 1; i < body.size(); ++i) {
        const Char c = body[i];
        if (c < Char('0') || c > Char('9'))
            return std::nullopt;
        anyDigit = true;
        // place runs 1000, 100, 10, 1 over four decimals; the fifth only rounds, and 0 then marks
        // that later digits are checked but not counted.
        if (place > 1) {
            place /= 10;
            units += (c - Char('0')) * place;
        } else if (place == 1) {
            if (c >= Char('5'))
                ++units; // the fifth decimal rounds half away from zero
            place = 0;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    return Decimal4::fromUnits(negative ? -units : units);
}

} // namespace

std::optional<Decimal4> readDecimal(std::string_view text)
{
    return readDecimalOf(text);
}

std::optional<Decimal4> readDecimal(std::u16string_view text)
{
    return readDecimalOf(text);
}

std::int64_t divideRounded(std::int64_t units, std::int64_t divisor, Rounding rounding)
{
    // Needs no clamp: with a positive divisor the result is never larger in size than `units`. 5 /
    // 2 gives 3 away from zero and 2 to even.
    return static_cast<std::int64_t>(roundDiv(units, divisor, rounding));
}

} // namespace kd::text
