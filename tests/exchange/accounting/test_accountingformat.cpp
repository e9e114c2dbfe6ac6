/*
 * Checks the text helpers that build fixed-width accounting records: padding, dates, amounts and a
 * whole company record. The expected strings pin exact widths, since a field that is one character
 * off shifts those after it.
 */
#include "exchange/accounting/accountingformat.h"

#include <gtest/gtest.h>

using namespace kd::exchange::accounting;

namespace {

struct PadCase
{
    const char *name;
    QString result;
    QString expected;
};

TEST(AccountingFormat, PaddingCutsOrFillsToTheWidth)
{
    // Cutting keeps the first characters on either side: 1234567 at width 5 gives 12345, so a
    // number loses its low digits.
    const PadCase cases[] = {
        {"left zeros", PreencheEsquerda("123", 5, '0'), "00123"},
        {"left cut keeps the first", PreencheEsquerda("1234567", 5, '0'), "12345"},
        {"right blanks", PreencheDireita("SP", 4, ' '), "SP  "},
        {"right cut", PreencheDireita("ABCDEF", 3, ' '), "ABC"},
        {"zero width keeps the text", PreencheDireita("AB", 0, ' '), "AB"},
    };
    for (const PadCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST(AccountingFormat, DatesAreRebuiltFromTheirText)
{
    EXPECT_EQ(FormataDataExporta(QDate(2024, 2, 29)), "20240229");
    // An invalid date is written as 30/12/1899, Delphi's day zero; yyyymmdd turns that same day,
    // given as text, into eight blanks.
    EXPECT_EQ(FormataDataExporta(QDate()), "18991230");
    EXPECT_EQ(ddmmyy("05/02/2024"), "050224");
    EXPECT_EQ(ddmmyyyy("05/02/2024"), "05022024");
    EXPECT_EQ(yyyymmdd("05/02/2024"), "20240205");
    EXPECT_EQ(yyyymmdd("30/12/1899"), "        ");
    EXPECT_EQ(ddmmyy(""), "      ");
    EXPECT_EQ(dateText(QVariant(QDateTime(QDate(2024, 2, 5), QTime(13, 45)))), "05/02/2024");
    EXPECT_EQ(dateText(QVariant()), "");
}

TEST(AccountingFormat, AmountsKeepTheirWidthWithoutSign)
{
    // The width counts the point and two decimals, so 14 leaves eleven digits before the point.
    EXPECT_EQ(prosoftAmount(14, 1234.5), "00000001234.50");
    EXPECT_EQ(prosoftAmount(14, -50), "00000000050.00");
    EXPECT_EQ(prosoftAmount(14, 0), "00000000000.00");
    EXPECT_EQ(prosoftAmount(5, 7), "07.00");
    EXPECT_EQ(prosoftAmount(7, 18), "0018.00");
    EXPECT_EQ(prosoftAmount(6, 12345.67), "123.45"); // too long: the first digits
    // Here the amount is in cents without a point: 1234.5 becomes 123450, filled with zeros to
    // thirteen digits.
    EXPECT_EQ(mastermaqAmount(1234.5), "0000000123450");
    EXPECT_EQ(mastermaqAmount(0), "0000000000000");
    // A second argument of 4 yields three digits: 7 gives 700, while 18 gives 1800, cut to 180.
    EXPECT_EQ(mastermaqAmount(7, 4), "700");
    EXPECT_EQ(mastermaqAmount(18, 4), "180");
    EXPECT_EQ(mastermaqAmount(0, 4), "000");
}

TEST(AccountingFormat, TheCompanyRecordPutsEachFieldAtItsWidth)
{
    const QString line = RegEmpresa("11222333000181", "ISENTO", "LOJA", "SAO PAULO", "SP",
                                    "1133334444", QDate(2024, 2, 1), QDate(2024, 2, 29), "RUA",
                                    "123", "SALA", "CENTRO", "01234567", "MARIA", "1112345678");
    // The terms are the field widths in record order, 247 in total; partial sums of them serve as
    // offsets below.
    EXPECT_EQ(line.size(),
              2 + 14 + 14 + 35 + 30 + 2 + 10 + 8 + 8 + 34 + 5 + 22 + 15 + 8 + 28 + 12);
    EXPECT_TRUE(line.startsWith("1011222333000181ISENTO        LOJA"));
    EXPECT_EQ(line.mid(2 + 14 + 14 + 35 + 30, 2), "SP");
    EXPECT_EQ(line.mid(2 + 14 + 14 + 35 + 30 + 2 + 10, 16), "2024020120240229");
    // The last field is 12 wide, so the ten-digit number gets two zeros in front.
    EXPECT_TRUE(line.endsWith("00"
                              "1112345678"));
}

} // namespace
