/*
 * A double is rounded to whole cents once, when it becomes Money; these tests hold that sums,
 * comparisons, text and shares then agree to the cent. Division comes in two forms, split for
 * instalments and shareByWeight for plain shares, and the expected parts add up to the total in
 * both. They differ on a share of zero, which split refuses with SplitRefused and shareByWeight
 * returns.
 */
#include "platform/text/money.h"

#include <gtest/gtest.h>

using namespace kd::text;

namespace {

// Raw cents let the expected shares be written as plain integers and compared as one list.
QList<std::int64_t> centsOf(const QList<Money> &parts)
{
    QList<std::int64_t> out;
    for (Money m : parts)
        out << m.cents();
    return out;
}

} // namespace

TEST(Money, ADoubleEntersByArredondarsRule)
{
    struct Row
    {
        double value;
        std::int64_t cents;
    };
    // The double 1.005 lies slightly below its decimal value, yet it must enter as 101 cents,
    // because the half counts as it reads in decimal. Halves go away from zero, so -2.345 gives
    // -235, and NaN enters as 0.
    const Row rows[] = {
        {1.005, 101}, {2.675, 268},    {-2.345, -235},           {0.285, 29},
        {-0.004, 0},  {0.1 + 0.2, 30}, {1234567.891, 123456789}, {std::nan(""), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(Money(row.value).cents(), row.cents);
        EXPECT_DOUBLE_EQ(roundToCents(row.value), row.cents / 100.0);
    }
    // Values beyond 64-bit cents are clamped to the limit of their sign.
    EXPECT_EQ(Money(1e300).cents(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Money(-1e300).cents(), std::numeric_limits<std::int64_t>::min());
}

TEST(Money, SumsAndComparisonsAreExactInCents)
{
    Money sum;
    for (int i = 0; i < 10; ++i)
        sum += Money(0.1);
    EXPECT_EQ(sum, Money(1.0)); // ten doubles of 0.1 are 0.9999999999999999
    // Both sides are rounded before they are compared: 10.004 becomes 1000 cents and 10.005
    // becomes 1001.
    EXPECT_LT(Money(10.004), Money(10.005));
    EXPECT_EQ(Money(10.004), Money(10.0));
    EXPECT_EQ(Money(3.0) - Money(0.01), Money::fromCents(299));
    EXPECT_EQ(-Money(1.5), Money(-1.5));
    EXPECT_EQ(Money(1.99) * 3, Money(5.97));
    EXPECT_EQ(Money(4.99) * 1.255, Money(6.26)); // 6.26245 kg-priced
    EXPECT_EQ(Money(1234.5).format(), QStringLiteral("1.234,50"));
    EXPECT_EQ(Money(-0.5).format(QStringLiteral("0.00")), QStringLiteral("-0,50"));
}

TEST(Money, ASplitFloorsEachShareAndPutsTheRestOnTheLast)
{
    struct Row
    {
        const char *name;
        double total;
        int count;
        QList<std::int64_t> cents;
    };
    // 100000 cents over 7 floor to 14285; six of those make 85710, so the last share takes the
    // remaining 14290.
    const Row rows[] = {
        {"100 in 3", 100.00, 3, {3333, 3333, 3334}},
        {"1000 in 7", 1000.00, 7, {14285, 14285, 14285, 14285, 14285, 14285, 14290}},
        {"0.12 in 12", 0.12, 12, QList<std::int64_t>(12, 1)},
        {"one", 9.99, 1, {999}},
        {"0.13 in 12", 0.13, 12, QList<std::int64_t>(11, 1) << 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(centsOf(Money::split(Money(row.total), row.count)), row.cents);
    }
}

TEST(Money, ASplitThatCannotGiveEveryInstalmentACentIsRefused)
{
    struct Row
    {
        double total;
        int count;
    };
    // 10 cents over 12 floor to 0 each, which is refused. A zero total, a negative total and a
    // count of 0 end in the same exception.
    for (const Row &row : {Row{0.10, 12}, Row{0.05, 6}, Row{0, 1}, Row{-10, 2}, Row{10, 0}}) {
        SCOPED_TRACE(std::to_string(row.total) + " in " + std::to_string(row.count));
        EXPECT_THROW(Money::split(Money(row.total), row.count), SplitRefused);
    }
    try {
        Money::split(Money(0.10), 12);
        ADD_FAILURE() << "not refused";
    } catch (const kd::Error &refused) {
        EXPECT_EQ(refused.text(), QStringLiteral("Não é possível dividir R$ 0,10 em 12 parcelas: "
                                                 "cada parcela precisa ter ao menos R$ 0,01!"));
    }
}

TEST(Money, SharesFollowTheWeightsAndSumToTheTotal)
{
    struct Row
    {
        const char *name;
        double total;
        QList<double> weights;
        QList<std::int64_t> cents;
    };
    // In the thirds, 57 times 0.33333 is 18.99981, cut to 18 twice, so the last share gets 57 - 36
    // = 21. A negative total is cut towards zero, hence -33 before the final -34. With weights
    // that add up to 0, the last share takes everything.
    const Row rows[] = {
        // Rounded shares would give 0.01, 0.01, 0.01 and -0.01.
        {"four equal of 0.02", 0.02, {1, 1, 1, 1}, {0, 0, 0, 2}},
        {"percentages", 100.00, {20, 40, 40}, {2000, 4000, 4000}},
        {"noise", 57.00, {1}, {5700}},
        {"thirds of 0.57", 0.57, {33.333, 33.333, 33.334}, {18, 18, 21}},
        {"no weight", 5.00, {0, 0}, {0, 500}},
        {"negative", -1.00, {1, 1, 1}, {-33, -33, -34}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(centsOf(Money::shareByWeight(Money(row.total), row.weights)), row.cents);
    }
    // A discount of 1,00 over 150 equal items: no share below 0 or above a cent.
    const QList<Money> items = Money::shareByWeight(Money(1.00), QList<double>(150, 9.90),
                                                    Money::Rest::Spread);
    std::int64_t sum = 0;
    for (Money m : items) {
        EXPECT_GE(m.cents(), 0);
        EXPECT_LE(m.cents(), 1);
        sum += m.cents();
    }
    EXPECT_EQ(sum, 100);
    // The result matches running totals cut to whole cents: 0.5, 1, 1.5 and 2 become 0, 1, 1 and
    // 2, whose steps are 0, 1, 0, 1.
    EXPECT_EQ(centsOf(Money::shareByWeight(Money(0.02), {1, 1, 1, 1}, Money::Rest::Spread)),
              (QList<std::int64_t>{0, 1, 0, 1}));
    EXPECT_EQ(
        centsOf(Money::shareByWeight(Money(-0.57), {33.333, 33.333, 33.334}, Money::Rest::Spread)),
        (QList<std::int64_t>{-18, -19, -20}));
    // As instalments, a share of 0 is refused.
    EXPECT_THROW(Money::split(Money(0.02), QList<double>{20, 40, 40}), SplitRefused);
    EXPECT_EQ(centsOf(Money::split(Money(0.05), QList<double>{20, 40, 40})),
              (QList<std::int64_t>{1, 2, 2}));
}

TEST(Money, NamedConversions)
{
    EXPECT_EQ(Money::fromDouble(2.675).cents(), 268);
    EXPECT_EQ(Money::fromDecimal4(kd::text::Decimal4::fromUnits(12345)).cents(), 123);
    // A Decimal4 unit is a ten-thousandth, so 12350 is 1.2350, a half cent that goes away from
    // zero to 124, and to -124 with the sign turned.
    EXPECT_EQ(Money::fromDecimal4(kd::text::Decimal4::fromUnits(12350)).cents(), 124);
    EXPECT_EQ(Money::fromDecimal4(kd::text::Decimal4::fromUnits(-12350)).cents(), -124);
    EXPECT_EQ(Money::fromCents(1050).toDecimal4(), kd::text::Decimal4::fromUnits(105000));
}
