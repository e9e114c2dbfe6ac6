/*
 * Checks that cepRefusal accepts a blank postcode or a complete one and refuses anything in
 * between.
 */
#include "registers/lookups/postcodecheck.h"

#include <gtest/gtest.h>

TEST(PostcodeCheck, OnlyAPostcodeShortOfItsEightDigitsIsRefused)
{
    struct Case
    {
        const char *typed;
        bool refused;
    };
    // Only digits count: "57000-00" has seven and is refused, while a mask holding just its hyphen
    // has none and passes.
    const Case cases[] = {
        {"", false}, {"     -   ", false}, {"57000000", false}, {"57000-000", false},
        {"5", true}, {"5700000", true},    {"57000-00", true},  {"  570-0  ", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString refusal = kd::lookups::cepRefusal(QString::fromLatin1(c.typed));
        EXPECT_EQ(refusal.isEmpty(), !c.refused);
        if (c.refused) {
            EXPECT_EQ(refusal, QStringLiteral("CEP deve ter 8 dígitos. (Apenas números)"));
        }
    }
}
