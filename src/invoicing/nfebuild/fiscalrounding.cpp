#include "invoicing/nfebuild/fiscalrounding.h"

#include <cmath>

namespace kd::invoicing::nfebuild {

using text::Decimal4;

Decimal4 abnt(double value, int decimals)
{
    // Binary noise beyond ten decimals never decides a half.
    const double clean = std::round(value * 1e10) / 1e10;
    const double magnitude = std::fabs(clean);
    const double scale = std::pow(10.0, decimals);
    const double scaled = magnitude * scale;
    double kept = std::floor(scaled);
    // What follows the kept digits, in units of the value itself.
    const double rest = (scaled - kept) / scale;
    const double half = 0.5 / scale;
    const double tolerance = 0.00001;
    if (rest > half + tolerance - 1e-12)
        kept += 1;
    else if (rest >= half - 1e-12) {
        if (std::fmod(kept, 2.0) != 0)
            kept += 1;
    }
    const double result = kept / scale;
    return Decimal4(clean < 0 ? -result : result);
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
    return static_cast<int>((static_cast<std::uint64_t>(seed) * 99999999ull) >> 32);
}

QString brazilian(Decimal4 value, int decimals, bool thousands)
{
    QString plain = QString::fromStdString(value.toString(decimals));
    const bool negative = plain.startsWith(QLatin1Char('-'));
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
