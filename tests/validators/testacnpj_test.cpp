/*
 * Checks a yes-or-no CNPJ reading: fourteen digits with correct check digits pass, plain or
 * punctuated, while a wrong length, a letter or a blank fails.
 */
#include "validators/cnpjreading.h"

#include <QString>

#include <gtest/gtest.h>

using kd::validators::TestaCnpj;

TEST(RegistersCnpj, TestaCnpj)
{
    EXPECT_TRUE(TestaCnpj(QStringLiteral("11222333000181")));
    EXPECT_TRUE(TestaCnpj(QStringLiteral("11.222.333/0001-81")));
    // Fourteen zeros pass here, although the validator class refuses them as a CNPJ.
    EXPECT_TRUE(TestaCnpj(QStringLiteral("00000000000000")));
    EXPECT_FALSE(TestaCnpj(QStringLiteral("11.222.333/0001-82")));
    EXPECT_FALSE(TestaCnpj(QStringLiteral("1122233300018")));
    EXPECT_FALSE(TestaCnpj(QStringLiteral("1122233300018A")));
    // Marks anywhere between the digits, but no blank.
    EXPECT_TRUE(TestaCnpj(QStringLiteral("11222.333/000181")));
    EXPECT_FALSE(TestaCnpj(QStringLiteral(" 11222333000181")));
}
