/*
 * Turns amounts into whole cents and shares them out without losing any. Doubles are rounded once
 * on entry; the share-outs then compute every part but the last and give the last what remains by
 * integer subtraction, so the parts add up to the total. The split() overloads also refuse a part
 * below one cent, while shareByWeight() allows zero shares.
 */
#include "platform/text/money.h"

#include "platform/text/numberformat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kd::text {

namespace {

constexpr double kLargest = 9.2e16; // in reais: the cents still fit in 64 bits

// Floors a share of cents computed in a double, after dropping the noise of its binary form
// (5700 * 0.01 / 1 is 56.99999999999999, which is 57 cents, not 56).
std::int64_t floorCents(double cents)
{
    return static_cast<std::int64_t>(std::floor(Arredondar(4, cents)));
}

} // namespace

Money::Money(double amount)
{
    if (std::isnan(amount))
        return;
    // Held at the limits before llround(), whose result is unspecified for a value outside its
    // range. Infinities end here too; NaN would fail both comparisons, so it is handled above.
    if (amount >= kLargest || amount <= -kLargest) {
        m_cents = amount > 0 ? std::numeric_limits<std::int64_t>::max()
                             : std::numeric_limits<std::int64_t>::min();
        return;
    }
    // Arredondar gives k / 100 for a whole k; times 100 it is k within an ulp.
    m_cents = std::llround(Arredondar(2, amount) * 100.0);
}

Money Money::fromDecimal4(Decimal4 amount)
{
    // A unit is a ten-thousandth, so 100 make a cent: 12350 units are 123.5 cents and give 124.
    return fromCents(divideRounded(amount.units(), 100, Rounding::HalfAwayFromZero));
}

QString Money::format(const QString &mask) const
{
    return formatFloat(mask, toDouble());
}

Money operator*(Money price, double quantity)
{
    return Money(price.toDouble() * quantity);
}

QList<Money> Money::split(Money total, int count)
{
    // Fewer cents than instalments means one would be empty. This also refuses a zero or negative
    // total.
    if (count < 1 || total.m_cents < count)
        throw SplitRefused(total, count);
    const std::int64_t share = total.m_cents / count;
    QList<Money> parts(count, fromCents(share));
    parts.last() = fromCents(total.m_cents - share * (count - 1));
    return parts;
}

QList<Money> Money::split(Money total, const QList<double> &weights)
{
    const int count = static_cast<int>(weights.size());
    if (count < 1 || total.m_cents < count)
        throw SplitRefused(total, count);
    QList<Money> parts = shareByWeight(total, weights);
    // Enough cents in total does not ensure one for each: 1,00 by weights 1 and 999 gives a first
    // share of 0.1 cents, floored to 0, and is refused.
    for (Money part : parts) {
        if (part.m_cents < 1)
            throw SplitRefused(total, count);
    }
    return parts;
}

QList<Money> Money::shareByWeight(Money total, const QList<double> &weights, Rest rest)
{
    QList<Money> parts;
    if (weights.isEmpty())
        return parts;
    double sum = 0;
    for (double w : weights)
        sum += w;
    const bool negative = total.m_cents < 0;
    // Shares are worked out on the positive amount and get their sign back at the end, so the
    // floor goes towards zero for negative totals.
    const std::int64_t all = negative ? -total.m_cents : total.m_cents;
    std::int64_t given = 0;
    double weightSoFar = 0;
    for (qsizetype i = 0; i + 1 < weights.size(); ++i) {
        std::int64_t share = 0;
        if (sum > 0 && rest == Rest::Spread) {
            // Two cents over four equal weights: the running floors are 0, 1 and 1, so the shares
            // are 0, 1, 0 and the last gets 1. The min and max keep rounding in the double from
            // passing the total or giving a negative share.
            weightSoFar += weights.at(i);
            const std::int64_t upTo = std::min(
                all, floorCents(static_cast<double>(all) * weightSoFar / sum));
            share = std::max<std::int64_t>(0, upTo - given);
        } else if (sum > 0) {
            share = floorCents(static_cast<double>(all) * weights.at(i) / sum);
        }
        given += share;
        parts << fromCents(negative ? -share : share);
    }
    // With a weight sum of zero, nothing was given above and the whole total lands here.
    parts << fromCents(negative ? -(all - given) : all - given);
    return parts;
}

SplitRefused::SplitRefused(Money total, int count)
    : Error(count < 1 ? QStringLiteral("Informe a quantidade de parcelas!")
                      : QStringLiteral("Não é possível dividir R$ %1 em %2 parcelas: cada parcela "
                                       "precisa ter ao menos R$ 0,01!")
                            .arg(total.format(), QString::number(count)))
{
}

} // namespace kd::text
