/*
 * Amounts pass between doubles, masked text and typed input here, and each direction is pinned by
 * tables of examples. Arredondar is the rounding rule, checked both by hand-picked halves and
 * against a slow reference that goes through decimal text. formatFloat writes with a dot for
 * thousands and a comma for decimals whatever the locale; parseFloat reads that back and also
 * accepts some input with a decimal point. readNumber, readMoney and readDecimal4 turn unreadable
 * text into a NumberError that names the field, and divideRounded covers the integer case.
 */
#include "platform/text/numberformat.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <vector>

using namespace kd::text;

TEST(Arredondar, HalvesGoAwayFromZeroDespiteFloatNoise)
{
    struct Row
    {
        int decimals;
        double value;
        double expected;
    };
    // A negative count of decimals rounds to the left of the point: with -2, 1250 becomes 12.5
    // hundreds, then 13, then 1300. Values such as 1.005 and 0.285 have no exact double, so their
    // halves must be recognised in spite of the binary error.
    const Row rows[] = {
        {2, 1.005, 1.01},
        {2, -2.345, -2.35},
        {2, 2.675, 2.68},
        {2, 0.285, 0.29},
        {2, 1.115, 1.12},
        {0, 2.5, 3},
        {0, -2.5, -3},
        {0, 0.49999, 0},
        {2, 1.0049, 1.0},
        {3, 1.0005, 1.001},
        {2, -0.004, 0},
        {-2, 1250, 1300},
        {2, 123456789.125, 123456789.13},
        {4, 0.00005, 0.0001},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.decimals) + " " + std::to_string(row.value));
        EXPECT_DOUBLE_EQ(Arredondar(row.decimals, row.value), row.expected);
    }
}

TEST(Arredondar, SplitsIntoPartsThatSumToTheTotal)
{
    // Instalments: each part rounded, the last takes the remainder.
    const double total = 100.0;
    const double part = Arredondar(2, total / 3);
    // 2 * 33.33 is 66.66, leaving 33.34; rounding the difference removes the binary residue of the
    // subtraction.
    const double last = Arredondar(2, total - 2 * part);
    EXPECT_DOUBLE_EQ(part, 33.33);
    EXPECT_DOUBLE_EQ(Arredondar(2, 2 * part + last), total);
}

TEST(FormatFloat, MasksWithBrazilianSeparators)
{
    struct Row
    {
        const char *mask;
        double value;
        const char *expected;
    };
    // The digit places of a mask decide the rounding, and 0 forces a digit where # drops it, so
    // "#" writes nothing for 0. A comma among the digit places turns on grouping wherever it
    // stands. Characters such as the dash in "00000-000" are placed between digits: 1310100 is
    // padded to 01310100 and printed as 01310-100. With three sections the value is rounded before
    // the section is chosen, so 0.001 prints as zero.
    const Row rows[] = {
        {"###,###,##0.00", 1234567.891, "1.234.567,89"},
        {"###,###,##0.00", 0, "0,00"},
        {"###,###,##0.00", -1234.5, "-1.234,50"},
        {"###,###,##0.00", 0.005, "0,01"},
        {"###,###,##0.00", 2.675, "2,68"},
        {"###,###,##0.00", -0.001, "0,00"}, // never "-0,00"
        {"###,###,##0.00", 999.995, "1.000,00"},
        {"###,###,##0.00", 1e15, "1.000.000.000.000.000,00"},
        {"###,###,##0.000", 12.3456, "12,346"},
        {"###,###,##0.00", -2.675, "-2,68"},
        {"#,##0.00", 1234567890123.45, "1.234.567.890.123,45"},
        {"#", 0, ""},
        {",0.00", 1234.5, "1.234,50"},
        {",0.00", 1234567, "1.234.567,00"},
        {"0.000", 1.5, "1,500"},
        {"0.000", 12345.6789, "12345,679"},
        {"0.00", 0.5, "0,50"},
        {"#0.00", 7, "7,00"},
        {"000000", 42, "000042"},
        {"000", 12345, "12345"},
        {"0", 2.5, "3"},
        {"0.##", 1, "1"},
        {"0.##", 1.5, "1,5"},
        {"#.##", 0.25, ",25"},
        {"###,###,##0.", 1234.6, "1.235"},
        {"R$ #,##0.00", 1234.5, "R$ 1.234,50"},
        {"R$ #,##0.00 por dia", 3, "R$ 3,00 por dia"},
        {"###,##0.00%", 12.345, "12,35%"},
        {"00000-000", 1310100, "01310-100"},
        {"0.00;(0.00)", -5, "(5,00)"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;(0.00);'zero'", 0.001, "zero"},
        {"\"x\"0", 4, "x4"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.0E-0", 0.00125, "1,3E-3"},
        {"", 1.5, "1,5"},
        {"", -2, "-2"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.mask) + " " + std::to_string(row.value));
        EXPECT_EQ(formatFloat(QString::fromUtf8(row.mask), row.value),
                  QString::fromUtf8(row.expected));
    }
}

TEST(FormatFloat, DoesNotDependOnTheMachineLocale)
{
    // The default locale belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow. The checks between are EXPECTs, which do not leave the test early
    // when they fail.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(formatFloat(QStringLiteral("###,###,##0.00"), 1234.5), QStringLiteral("1.234,50"));
    EXPECT_EQ(parseFloat(QStringLiteral("1.234,50")), 1234.5);
    QLocale::setDefault(saved);
}

TEST(ParseFloat, ReadsWhatTheMasksWrite)
{
    struct Row
    {
        const char *text;
        std::optional<double> expected;
    };
    // Dots count as grouping when three digits follow each of them, so "1.234.567" is read while
    // "1.23,4" and "1.5.6" are not. The percent sign is dropped without dividing: "12,35%" gives
    // 12.35.
    const Row rows[] = {
        {"1.234,56", 1234.56},   {"1234,56", 1234.56},
        {"-1,5", -1.5},          {" 12 ", 12},
        {",25", 0.25},           {"R$ 1.234,50", 1234.5},
        {"12,35%", 12.35},       {"- R$ 3,00", -3},
        {"1.234.567", 1234567},  {"", std::nullopt},
        {"abc", std::nullopt},   {"1.23,4", std::nullopt},
        {"1,2,3", std::nullopt}, {"1.5.6", std::nullopt},
        {"12a3", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<double> got = parseFloat(QString::fromUtf8(row.text));
        // Once both sides are known to agree on having a value, testing got alone is enough before
        // both are dereferenced.
        ASSERT_EQ(got.has_value(), row.expected.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *row.expected);
        }
    }
}

TEST(ParseFloat, ReadsTypedAmountsAsABrazilianUserMeansThem)
{
    struct Row
    {
        const char *text;
        std::optional<double> expected;
    };
    // A single dot is ambiguous. Followed by exactly three digits it groups, so "1.500" is 1500,
    // but after a lone 0 it is a decimal point, so "0.500" is 0.5. With both signs present the
    // later one marks the decimals: "1,500.50" and "1.500,50" are both 1500.5. Commas repeated as
    // grouping, as in "1,500,000", are refused.
    const Row rows[] = {
        {"10.25", 10.25},
        {"10,25", 10.25},
        {"1.500,50", 1500.5},
        {"1500.50", 1500.5},
        {"1,500.50", 1500.5},
        {"1.500", 1500},
        {"0.500", 0.5},
        {"-10.25", -10.25},
        {".5", 0.5},
        {"10.", 10},
        {"10.2.5", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.500.5", std::nullopt},
        {"1,500,000", std::nullopt},
        {"1.5,000.0", std::nullopt},
        {".", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<double> got = parseFloat(QString::fromUtf8(row.text));
        ASSERT_EQ(got.has_value(), row.expected.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *row.expected);
        }
    }
}

TEST(ReadNumber, NamesTheFieldOfTextThatIsNoNumber)
{
    EXPECT_DOUBLE_EQ(readNumber(QStringLiteral("10.25"), QStringLiteral("Preço de Venda")), 10.25);
    // Blank text is no error: it yields the fallback given as the third argument.
    EXPECT_DOUBLE_EQ(readNumber(QStringLiteral("  "), QStringLiteral("Custo"), 3), 3);
    try {
        readNumber(QStringLiteral("abc"), QStringLiteral("Preço de Venda"));
        FAIL() << "abc was read as a number";
    } catch (const NumberError &e) {
        EXPECT_EQ(e.field(), QStringLiteral("Preço de Venda"));
        EXPECT_EQ(e.text(),
                  QStringLiteral(
                      "O valor digitado em \"Preço de Venda\" não é um número válido: \"abc\"!"));
    }
}

TEST(ParseFloat, RoundTripsFormattedAmounts)
{
    const double values[] = {0, 0.01, -0.5, 1234.5, 987654321.99, -1000000};
    for (const double v : values) {
        SCOPED_TRACE(v);
        const QString text = formatFloat(QStringLiteral("###,###,##0.00"), v);
        // NAN compares unequal to everything, so text that cannot be read back fails the check
        // instead of passing as some number.
        EXPECT_DOUBLE_EQ(parseFloat(text).value_or(NAN), v);
    }
}

// The rule as it reads: the scaled value through its 15-digit text, then halves away from 0.
static double roundedThroughText(int decimals, double value)
{
    // Taking the power of the absolute count keeps it a whole number; a factor such as 0.01 for -2
    // decimals would have no exact double.
    const double power = std::pow(10.0, std::abs(decimals));
    const double scaled = decimals >= 0 ? value * power : value / power;
    // 1.005 * 100 comes out as 100.49999999999999; at 15 significant digits that prints as 100.5,
    // and the half is visible again.
    const double y = QString::number(scaled, 'g', 15).toDouble();
    double whole = std::trunc(y);
    // trunc leaves a remainder with the sign of y, so each sign needs its own branch: -2.5 leaves
    // -0.5 and moves from -2 to -3.
    if (y - whole >= 0.5)
        whole += 1;
    else if (y - whole <= -0.5)
        whole -= 1;
    return decimals >= 0 ? whole / power : whole * power;
}

TEST(Arredondar, GivesWhatRoundingTheFifteenDigitTextGives)
{
    // Halves and their binary neighbours at every size, where a shortcut would slip.
    std::vector<double> values;
    // For odd k, k * 0.005 is a half at two decimals, while k + 0.5 is a half at none. The range
    // runs through zero so that both signs are covered.
    for (int k = -2000; k <= 2000; ++k) {
        values.push_back(k / 1000.0);
        values.push_back(k * 0.005);
        values.push_back(k + 0.5);
        values.push_back(k * 1.115);
    }
    for (double big : {12345678901234.46, 12345678901234.5, 99999999999999.95, 1234567890123456.7,
                       4.35e15, 9.2e18, 0.49999999999999994, 2.9999999999999996, 1e-300}) {
        values.push_back(big);
        values.push_back(-big);
        values.push_back(std::nextafter(big, 0.0));
        values.push_back(std::nextafter(big, 1e300));
    }
    for (int decimals : {-2, 0, 2, 3, 4}) {
        for (double v : values) {
            const double expected = roundedThroughText(decimals, v);
            const double got = Arredondar(decimals, v);
            // Compared exactly, not with EXPECT_DOUBLE_EQ, which would let a result a few
            // representable steps away pass.
            if (got != expected) {
                ADD_FAILURE() << decimals << " decimals of " << std::setprecision(17) << v << ": "
                              << got << " where the text gives " << expected;
                // The loops make about 80000 comparisons, so the first mismatch ends the test
                // before a broken rule floods the log.
                return;
            }
        }
    }
}

TEST(ReadMoney, TypedAmountsUnderTheBoxRule)
{
    struct Row
    {
        const char *typed;
        std::int64_t cents; // -1: refused
    };
    // The default rule refuses negatives, takes an empty box as 0 and rounds to cents: "R$ 7,005"
    // gives 701.
    const Row rows[] = {
        {"1.500,50", 150050}, {"1500,50", 150050}, {"1500.50", 150050},
        {"10.25", 1025},      {"R$ 7,005", 701},   {"", 0},
        {"abc", -1},          {"-5", -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        if (row.cents < 0) {
            try {
                readMoney(QString::fromUtf8(row.typed), QStringLiteral("Valor:"));
                ADD_FAILURE() << "read";
            } catch (const NumberError &e) {
                // The label must appear in the message as it was passed, colon included, so that
                // the user can tell which box to correct.
                EXPECT_TRUE(e.text().contains(QStringLiteral("\"Valor:\"")))
                    << e.text().toStdString();
            }
        } else {
            EXPECT_EQ(readMoney(QString::fromUtf8(row.typed), QStringLiteral("Valor:")).cents(),
                      row.cents);
        }
    }
    // A signed rule takes the negative; a quantity keeps its three places.
    EXPECT_EQ(
        readMoney(QStringLiteral("-5"), QStringLiteral("Ajuste:"), {}, NumberRule::signedAmount())
            .cents(),
        -500);
    // 1.2345 rounded to three places is 1.235, which is 12350 units of a ten-thousandth.
    EXPECT_EQ(
        readDecimal4(QStringLiteral("1,2345"), QStringLiteral("Qtde:"), NumberRule::quantity()),
        Decimal4::fromUnits(12350));
}

TEST(DivideRounded, HalvesToEvenOrAway)
{
    // 2.5 lies between 2 and 3 and goes to the even 2, while 3.5 goes to 4. The tie rule matters
    // at the exact half alone: 2.51 gives 3 under HalfEven too.
    EXPECT_EQ(divideRounded(250, 100, Rounding::HalfEven), 2);
    EXPECT_EQ(divideRounded(350, 100, Rounding::HalfEven), 4);
    EXPECT_EQ(divideRounded(-250, 100, Rounding::HalfEven), -2);
    EXPECT_EQ(divideRounded(250, 100, Rounding::HalfAwayFromZero), 3);
    EXPECT_EQ(divideRounded(251, 100, Rounding::HalfEven), 3);
}
