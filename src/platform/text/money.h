#pragma once

#include "platform/error/error.h"
#include "platform/text/decimal4.h"

#include <QList>
#include <QString>

#include <compare>
#include <concepts>
#include <cstdint>

namespace kd::text {

// An amount of money outside the fiscal documents: a whole number of cents in 64 bits, so
// sums, differences and comparisons are exact. Columns and fields stay doubles; an amount
// enters from a double by Arredondar's rule (halves away from zero after the noise beyond 15
// significant digits is dropped: 1.005 is 1.01, 2.675 is 2.68) and leaves as a double. A NaN
// is 0; beyond about ±9.2e16 it is held at the largest amount.
class Money
{
public:
    constexpr Money() = default;
    Money(double amount);
    template<std::integral I>
    constexpr Money(I) = delete; // 10 reais or 10 cents? Say it: fromCents or a double.

    static constexpr Money fromCents(std::int64_t cents)
    {
        Money m;
        m.m_cents = cents;
        return m;
    }

    // The named conversions: a double by the rule above, a four-place value rounded half away
    // from zero to the cent (1,2345 is 1,23; 1,2350 is 1,24).
    static Money fromDouble(double amount) { return Money(amount); }
    static Money fromDecimal4(Decimal4 amount);
    Decimal4 toDecimal4() const { return Decimal4::fromUnits(m_cents * 100); }

    constexpr std::int64_t cents() const { return m_cents; }
    double toDouble() const { return static_cast<double>(m_cents) / 100.0; }
    constexpr bool isZero() const { return m_cents == 0; }

    // By formatFloat; the default is the amount mask of the grids ("1.234,50").
    QString format(const QString &mask = QStringLiteral("###,###,##0.00")) const;

    constexpr Money operator-() const { return fromCents(-m_cents); }
    constexpr Money &operator+=(Money other)
    {
        m_cents += other.m_cents;
        return *this;
    }
    constexpr Money &operator-=(Money other)
    {
        m_cents -= other.m_cents;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return a += b; }
    friend constexpr Money operator-(Money a, Money b) { return a -= b; }
    // A price times a quantity (which may be fractional, as kilograms are), rounded to the
    // cent by the same rule.
    friend Money operator*(Money price, double quantity);
    friend Money operator*(double quantity, Money price) { return price * quantity; }

    constexpr auto operator<=>(const Money &) const = default;
    constexpr bool operator==(const Money &) const = default;

    // `total` in `count` instalments: each share is the total divided, floored to the cent,
    // and the last takes the rest, so the parts sum to the total and only the last is larger
    // (1.000,00 in 7: six of 142,85 and 142,90). Throws SplitRefused when some instalment
    // would be less than 0,01 (0,10 in 12), and for a count below 1.
    static QList<Money> split(Money total, int count);
    // `total` in instalments in proportion to the weights (the percentages of a payment
    // condition), each floored to the cent, the rest on the last. Throws SplitRefused as the
    // equal split does.
    static QList<Money> split(Money total, const QList<double> &weights);
    // Where the cents left by the floors of a share-out go.
    enum class Rest {
        OnLast, // all to the last share (a payment over the debts it settles)
        Spread, // one by one along the list (a discount over the items of an invoice)
    };
    // `total` shared out in proportion to the weights: each share floored to the cent
    // (towards zero for a negative total), so the parts sum to the total and none has the
    // other sign; the cents the floors leave go by `rest` (OnLast: 0,02 in four equal parts is
    // 0, 0, 0 and 0,02; Spread: each share is what the weights up to it earn, floored, less
    // the shares before, so 1,00 over 150 equal items gives shares of 0,00 and 0,01). With no
    // weight at all everything goes to the last. Weights are not negative.
    static QList<Money> shareByWeight(Money total, const QList<double> &weights,
                                      Rest rest = Rest::OnLast);

private:
    std::int64_t m_cents = 0;
};

// A double amount rounded to the cent by Money's rule, for the fields and columns that stay
// doubles.
inline double roundToCents(double amount)
{
    return Money(amount).toDouble();
}

// A split into instalments that would give one of less than a cent.
class SplitRefused : public Error
{
public:
    SplitRefused(Money total, int count);
};

} // namespace kd::text
