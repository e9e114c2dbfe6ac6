#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kd::text {

// How a half is settled when a value loses decimals.
enum class Rounding {
    HalfAwayFromZero, // 2.345 -> 2.35, -2.345 -> -2.35
    HalfEven,         // 2.345 -> 2.34, 2.355 -> 2.36
};

// Amounts, rates and quantities of fiscal documents: a fixed-point number with four decimals held
// as a count of ten-thousandths in 64 bits, so sums of amounts stay exact. A double is taken
// at its 15 significant digits and rounded half away from zero to four decimals (2.00005
// gives 2.0001, never 2.0000); beyond about ±9.2e14 it is held at the largest value, and a
// NaN is 0. Products and quotients round half away from zero as well.
class Decimal4
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Decimal4() = default;
    Decimal4(double value);
    template<std::integral I>
    constexpr Decimal4(I value)
        : m_units(static_cast<std::int64_t>(value) * Scale)
    {
    }

    static constexpr Decimal4 fromUnits(std::int64_t units)
    {
        Decimal4 result;
        result.m_units = units;
        return result;
    }
    // The double held at four decimals by `rounding` after its 15 significant digits are taken,
    // so binary noise never decides a half (2.00005 is a half either way).
    static Decimal4 fromDouble(double value, Rounding rounding);
    // Reads "-1234.5678": a sign, digits, and optionally a point and decimals (more than four
    // are rounded half away from zero). Nothing for any other text.
    static std::optional<Decimal4> parse(std::string_view text);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return static_cast<double>(m_units) / Scale; }
    constexpr bool isZero() const { return m_units == 0; }

    // Rounded half away from zero to 0..4 decimals.
    Decimal4 rounded(int decimals) const;
    Decimal4 rounded(int decimals, Rounding rounding) const;
    // Written by a picture of zeros and at most one point ("0.00", "0.000", "0000", "00.00"):
    // the zeros before the point are the least integer digits, those after it the decimals,
    // rounded by `rounding`; a minus sign for negatives, `separator` for the point, no
    // thousands separator. Throws std::invalid_argument for any other picture.
    std::string picture(std::string_view picture, Rounding rounding, char separator = ',') const;
    // "1234.50" for 1234.5 with two decimals: a point, no thousands separator, whatever the
    // locale; rounded half away from zero to the decimals asked (0..4).
    std::string toString(int decimals = 4) const;

    constexpr Decimal4 operator-() const { return fromUnits(-m_units); }
    constexpr Decimal4 &operator+=(Decimal4 other)
    {
        m_units += other.m_units;
        return *this;
    }
    constexpr Decimal4 &operator-=(Decimal4 other)
    {
        m_units -= other.m_units;
        return *this;
    }
    Decimal4 &operator*=(Decimal4 other);
    // Throws std::domain_error on a zero divisor.
    Decimal4 &operator/=(Decimal4 other);

    friend constexpr Decimal4 operator+(Decimal4 a, Decimal4 b) { return a += b; }
    friend constexpr Decimal4 operator-(Decimal4 a, Decimal4 b) { return a -= b; }
    friend Decimal4 operator*(Decimal4 a, Decimal4 b) { return a *= b; }
    friend Decimal4 operator/(Decimal4 a, Decimal4 b) { return a /= b; }

    constexpr auto operator<=>(const Decimal4 &) const = default;
    constexpr bool operator==(const Decimal4 &) const = default;

private:
    std::int64_t m_units = 0;
};

// `units / divisor` rounded to a whole number by `rounding`: the one integer rounding of the
// system (the half-to-even of slips and of the NF-e sums included). The divisor is positive.
std::int64_t divideRounded(std::int64_t units, std::int64_t divisor, Rounding rounding);

// An amount as a file or another program hands it: an optional sign, digits and separators
// where the last "," or "." stands for the decimal point unless it is one of several alike
// ("1.234.567"); the others group thousands. "17,0", "7,00", "1234,5", "1.500,50",
// "1,500.50", "1500.50" and "1.234" (one and a fraction) all read. More than four decimals
// round half away from zero. Nothing for an empty text or anything else ("1,2.3,4", "1e5").
std::optional<Decimal4> readDecimal(std::string_view text);
std::optional<Decimal4> readDecimal(std::u16string_view text); // a QStringView's characters

} // namespace kd::text
