/*
 * Rounds fiscal values, derives the cNF code from an invoice number and writes numbers in
 * Brazilian form. Rounding ends in Decimal4, whose units are ten-thousandths.
 */
#include "invoicing/nfebuild/fiscalrounding.h"

#include <cmath>

namespace kd::invoicing::nfebuild {

using text::Decimal4;

Decimal4 abnt(double value, int decimals)
{
    // Binary noise beyond ten decimals never decides a half.
    const double clean = std::round(value * 1e10) / 1e10;
    // Rounding works on the magnitude and puts the sign back, so -2.345 mirrors 2.345.
    const double magnitude = std::fabs(clean);
    const double scale = std::pow(10.0, decimals);
    const double scaled = magnitude * scale;
    const double kept = std::floor(scaled);
    // What follows the kept digits, in units of the value itself.
    const double rest = (scaled - kept) / scale;
    const double half = 0.5 / scale;
    const double tolerance = 0.00001;
    const double sign = clean < 0 ? -1.0 : 1.0;
    // For two decimals 2.34501 leaves a rest of 0.00501, which reaches half plus tolerance, and
    // gives 2.35.
    if (rest > half + tolerance - 1e-12)
        return Decimal4(sign * (kept + 1) / scale);
    // Past three decimals Decimal4 has no digit left to hold the half, so the kept digits stand.
    if (rest < half - 1e-12 || decimals > 3)
        return Decimal4(sign * kept / scale);
    // A half: the one half-to-even rule of Decimal4 settles it.
    const std::int64_t step = std::int64_t(std::llround(std::pow(10.0, 4 - decimals)));
    // 2.345 gives 234 * 100 + 50 = 23450 units, rounded to 2.34; 2.355 gives 23550 and 2.36.
    const std::int64_t units = std::int64_t(kept) * step + step / 2;
    return Decimal4::fromUnits(clean < 0 ? -units : units)
        .rounded(decimals, text::Rounding::HalfEven);
}

Decimal4 conv4(double value)
{
    return Decimal4::fromDouble(value, text::Rounding::HalfEven);
}

Decimal4 even2(Decimal4 value)
{
    return value.rounded(2, text::Rounding::HalfEven);
}

int codigoNumerico(std::uint32_t numero)
{
    std::uint32_t seed = numero;
    seed = seed * 134775813u + 1u;
    // The result lies between 0 and 99999998; invoice 1 gives 3137993. The product needs 64 bits.
    return static_cast<int>((static_cast<std::uint64_t>(seed) * 99999999ull) >> 32);
}

QString brazilian(Decimal4 value, int decimals, bool thousands)
{
    QString plain = QString::fromStdString(value.toString(decimals));
    const bool negative = plain.startsWith(QLatin1Char('-'));
    // The sign comes off first, or "-123456" would be grouped as "-.123.456".
    if (negative)
        plain.remove(0, 1);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    if (thousands)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char('.'));
    QString text = negative ? QStringLiteral("-") + whole : whole;
    if (!fraction.isEmpty())
        text += QLatin1Char(',') + fraction;
    return text;
}

} // namespace kd::invoicing::nfebuild
