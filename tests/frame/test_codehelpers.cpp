/*
 * Checks the zero-padding helpers with tabled and literal cases: text is filled with zeros on the
 * left up to a minimum width, while a number that needs more places than its width turns into
 * asterisks.
 */
#include "frame/codehelpers.h"

#include <gtest/gtest.h>

using namespace kd::frame;

TEST(CodeHelpers, ZeroFilling)
{
    struct Row
    {
        const char *text;
        int width;
        const char *expected;
    };
    // For text the width is only a minimum: "1234567" at width 6 comes back whole, and width 0
    // adds nothing.
    const Row rows[] = {
        {"12", 6, "000012"},     {"1234567", 6, "1234567"}, {"", 3, "000"},
        {"000001", 6, "000001"}, {"A1", 4, "00A1"},         {"12", 0, "12"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(zerarcodigo(QString::fromLatin1(row.text), row.width),
                  QString::fromLatin1(row.expected));
        EXPECT_EQ(StrZeros(QString::fromLatin1(row.text), row.width),
                  QString::fromLatin1(row.expected));
    }
}

TEST(CodeHelpers, IntZerosShowsAsterisksWhenTheNumberDoesNotFit)
{
    EXPECT_EQ(IntZeros(7, 3), QStringLiteral("007"));
    EXPECT_EQ(IntZeros(12345, 3), QStringLiteral("***"));
    EXPECT_EQ(IntZeros(0, 1), QStringLiteral("0"));
    EXPECT_EQ(IntZeros(999, 3), QStringLiteral("999"));
    // The sign takes up a place: -5 in three places leaves two for digits, "-05", while -50 needs
    // three and gets only two.
    EXPECT_EQ(IntZeros(-5, 3), QStringLiteral("-05"));
    EXPECT_EQ(IntZeros(-50, 2), QStringLiteral("**"));
}
