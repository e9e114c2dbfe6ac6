/*
 * Checks a decimal number kept as a 64-bit count of ten-thousandths, so 2.5 is held as 25000
 * units. Values enter from doubles, integers, raw units or text, and all of them meet in that one
 * count, which the tests compare directly. Rounding goes half away from zero throughout. A double
 * out of range is held at the limit, while text out of range is refused.
 */
#include "platform/text/decimal4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace kd::text {
namespace {

// Scaling the binary value directly could put a tie on the wrong side. 2.00005 must count as
// 20000.5 units and become 20001, while 1.00004999 is 10000.4999 units and stays 10000.
TEST(Decimal4, ADoubleIsRoundedHalfAwayFromZeroToFourDecimals)
{
    struct Case
    {
        double value;
        std::int64_t units;
    };
    const Case cases[] = {
        {0, 0},
        {1, 10000},
        {2.5, 25000},
        {2.00005, 20001}, // 2.0000499999... in binary: the decimal digits decide
        {-2.00005, -20001},
        {1.00004999, 10000},
        {0.00005, 1},
        {-0.00005, -1},
        {0.00004, 0},
        {2.675, 26750},
        {1234.56785, 12345679},
        {0.1 + 0.2, 3000}, // 0.30000000000000004
        {123456789.12345, 1234567891235},
        {1e-20, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Decimal4(c.value).units(), c.units) << c.value;
}

TEST(Decimal4, OutOfRangeDoublesAreHeldAtTheLimitsAndNaNIsZero)
{
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(Decimal4(1e300).units(), max);
    // The lowest value is written as -max - 1 because its magnitude does not fit in the signed
    // type.
    EXPECT_EQ(Decimal4(-1e300).units(), -max - 1);
    EXPECT_EQ(Decimal4(std::numeric_limits<double>::infinity()).units(), max);
    EXPECT_EQ(Decimal4(std::nan("")).units(), 0);
}

TEST(Decimal4, IntegersAndUnitsAreExact)
{
    EXPECT_EQ(Decimal4(7).units(), 70000);
    EXPECT_EQ(Decimal4(-3L).units(), -30000);
    EXPECT_EQ(Decimal4::fromUnits(12345).toDouble(), 1.2345);
    EXPECT_EQ(Decimal4(2.5), Decimal4::fromUnits(25000));
    EXPECT_LT(Decimal4(2.4999), Decimal4(2.5));
    EXPECT_TRUE(Decimal4().isZero());
}

TEST(Decimal4, TextHasAPointAndTheDecimalsAsked)
{
    EXPECT_EQ(Decimal4(1234.5).toString(), "1234.5000");
    EXPECT_EQ(Decimal4(1234.5).toString(2), "1234.50");
    // 0.005 is 50 units, exactly half of a hundredth, so it goes up to 0.01. -0.004 is -40 units
    // and becomes zero, which must lose its minus sign.
    EXPECT_EQ(Decimal4(0.005).toString(2), "0.01");
    EXPECT_EQ(Decimal4(-0.005).toString(2), "-0.01");
    EXPECT_EQ(Decimal4(-0.004).toString(2), "0.00");
    EXPECT_EQ(Decimal4(2.5).toString(0), "3");
    EXPECT_EQ(Decimal4(-2.5).toString(0), "-3");
    EXPECT_EQ(Decimal4(0.1234).toString(3), "0.123");
    // Negating the lowest count overflows, so it needs its own case when the sign is split from
    // the digits.
    EXPECT_EQ(Decimal4::fromUnits(std::numeric_limits<std::int64_t>::min()).toString(),
              "-922337203685477.5808");
    EXPECT_THROW(Decimal4(1).toString(5), std::out_of_range);
    EXPECT_EQ(Decimal4(1.23456).rounded(2), Decimal4(1.23));
}

TEST(Decimal4, ParsesPointDecimalsAndRoundsTheFifth)
{
    EXPECT_EQ(Decimal4::parse("1234.5678"), Decimal4::fromUnits(12345678));
    EXPECT_EQ(Decimal4::parse("-0.00005"), Decimal4::fromUnits(-1));
    // Rounding looks at the fifth decimal alone: 0.000049 is 0.49 of a unit, and the 9 must not
    // first push the 4 up to 5.
    EXPECT_EQ(Decimal4::parse("0.000049"), Decimal4::fromUnits(0));
    EXPECT_EQ(Decimal4::parse("10"), Decimal4(10));
    EXPECT_EQ(Decimal4::parse(".5"), Decimal4(0.5));
    EXPECT_EQ(Decimal4::parse("+3."), Decimal4(3));
    for (const char *bad : {"", "-", ".", "1,5", "1.2.3", " 1", "1e3", "99999999999999999999"})
        EXPECT_FALSE(Decimal4::parse(bad).has_value()) << '"' << bad << '"';
}

TEST(Decimal4, ParsesUpToTheEdgeOfItsRange)
{
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(Decimal4::parse("922337203685477.5807"), Decimal4::fromUnits(largest));
    // A fifth decimal of 4 drops back to the limit, while a 5, as in the refused list below,
    // rounds one unit past it.
    EXPECT_EQ(Decimal4::parse("-922337203685477.58074"), Decimal4::fromUnits(-largest));
    EXPECT_EQ(Decimal4::parse("0000000000000000000000012.5"), Decimal4(12.5));
    // The last text is 2 to the 64th, which would wrap round to 0 in an unsigned 64-bit sum and
    // look valid.
    for (const char *outside : {"922337203685477.5808", "922337203685477.58075", "922337203685478",
                                "-922337203685478", "18446744073709551616"})
        EXPECT_FALSE(Decimal4::parse(outside).has_value()) << '"' << outside << '"';
}

TEST(Decimal4, ArithmeticRoundsProductsAndQuotientsHalfAwayFromZero)
{
    EXPECT_EQ(Decimal4(0.1) + Decimal4(0.2), Decimal4(0.3));
    EXPECT_EQ(Decimal4(1) - Decimal4(1.0001), Decimal4(-0.0001));
    // 10001 * 5000 / 10000 is 5000.5 units, a tie, which goes to 5001.
    EXPECT_EQ(Decimal4(1.0001) * Decimal4(0.5), Decimal4(0.5001)); // 0.50005
    EXPECT_EQ(Decimal4(-1.0001) * Decimal4(0.5), Decimal4(-0.5001));
    EXPECT_EQ(Decimal4(10) / Decimal4(3), Decimal4(3.3333));
    EXPECT_EQ(Decimal4(20) / Decimal4(3), Decimal4(6.6667));
    EXPECT_EQ(Decimal4(-20) / Decimal4(3), Decimal4(-6.6667));
    EXPECT_THROW(Decimal4(1) / Decimal4(0), std::domain_error);
    // Each 0.1 becomes exactly 1000 units on entry, so ten of them make 10000 with none of the
    // drift a sum of doubles would have.
    Decimal4 total;
    for (int i = 0; i < 10; ++i)
        total += 0.1;
    EXPECT_EQ(total, 1);
}

} // namespace
} // namespace kd::text
