/*
 * Checks the rules for internal barcodes, tax letters, tax profile copies and exclusive product
 * options by fixed inputs and expected results, with no database behind them. The tests do not
 * depend on each other. In the two table-driven ones SCOPED_TRACE makes a failing row name its
 * input.
 */
#include "catalogue/product/productrules.h"

#include <gtest/gtest.h>

using namespace kd::catalogue;

namespace {

TEST(ProductRules, InternalBarcodesAreEan13OfTheCode)
{
    struct Case
    {
        const char *code;
        bool taken;
        const char *barcode;
    };
    // A barcode here is a six-digit prefix, the six-digit code and the EAN-13 check digit. The
    // digits of 978100000123, weighted 1, 3, 1, 3 and so on, add up to 55, so the check digit is
    // 5; with the barcode taken the prefix is 999100, the sum 62 and the digit 8.
    const Case cases[] = {
        {"000123", false, "9781000001235"},
        {"000123", true, "9991000001238"},
        {"123", false, "9781000001235"}, // zero-filled first
        {"1234567", false, ""},          // does not fit
        {"12A", false, ""},
        {"", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(internalBarcode(QString::fromLatin1(c.code), c.taken),
                  QString::fromLatin1(c.barcode));
    }
}

TEST(ProductRules, GridCellsTakeTheCodeAndTheSizeOrder)
{
    // The size order fills three digits after the code: 978 000045 001 sums to 58, hence the final
    // 2. An order of 1000 no longer fits and gives no barcode.
    EXPECT_EQ(gridCellBarcode("000045", 1), "9780000450012");
    EXPECT_EQ(gridCellBarcode("000045", 2), "9780000450029");
    EXPECT_EQ(gridCellBarcode("000045", 3), "9780000450036");
    EXPECT_EQ(gridCellBarcode("000045", 1000), "");
}

TEST(ProductRules, TheCstGivesTheTaxLetter)
{
    const std::pair<const char *, const char *> cases[] = {
        {"041", "N"}, {"050", "N"}, {"051", "N"}, {"090", "N"}, {"020", "T"}, {"000", "T"},
        {"060", "F"}, {"010", "F"}, {"070", "F"}, {"040", "I"}, {"030", "I"}, {"", "T"},
    };
    for (const auto &[cst, letter] : cases) {
        SCOPED_TRACE(cst);
        EXPECT_EQ(situacaoTributaria(QString::fromLatin1(cst)), QString::fromLatin1(letter));
    }
}

TEST(ProductRules, ATaxProfileGivesItsValuesInTheProductColumnsInOrder)
{
    const QVariantMap profile{
        {"ncm", "22021000"},
        {"CEST", "0300700"},
        {"CST", "060"},
        {"CFOP", "5405"},
        {"ST", "F"},
        {"ICMS", 17.9},
        {"IPI", 5.2},
        {"MVA", 40.0},
        {"CSOSN", "500"},
        {"IAT", "A"},
        {"IPPT", "P"},
        {"USA_PIS_COFINS", "S"},
        {"INCIDENCIA", "MONOFÁSICA"},
        {"BENE_FISCAL", "SP000001"},
        {"F_COMB_POBREZA", 2.0},
        {"COD_ANP", "320102001"},
        {"DESCRI_ANP", "GASOLINA"},
        {"DESCRICAO", "BEBIDAS ST"},
    };
    const ColumnValues copy = taxProfileCopy(profile);
    QStringList columns;
    for (const auto &[column, value] : copy)
        columns << column;
    // The order is part of the result, since the checks below pick values by index.
    EXPECT_EQ(columns,
              QStringList({"CLASSIFICACAO_FISCAL", "CEST", "CST", "IND_CFOP_VENDA_DENTRO",
                           "SITUACAO_TRIBUTARIA", "ALIQUOTA", "IPI", "MARGEM_AGREGADA", "CSOSN",
                           "IAT", "IPPT", "PISCOFINS", "INCIDENCIA_PISCOFINS", "C_BENEF",
                           "FCP_PERCENT", "COMB_COD_ANP", "COMB_DESC_ANP", "TRIBUTOS"}));
    EXPECT_EQ(copy[0].second.toString(), "22021000"); // the column name in any case
    // The fraction is cut off, not rounded: 17.9 gives 17, where rounding would give 18.
    EXPECT_DOUBLE_EQ(copy[5].second.toDouble(), 17);  // whole numbers
    EXPECT_DOUBLE_EQ(copy[6].second.toDouble(), 5);
    EXPECT_EQ(copy.last().second.toString(), "BEBIDAS ST");
}

TEST(ProductRules, GridAndSerialExcludeEachOther)
{
    // The flags tell whether the product already uses the grid and serials, in that order. An
    // option conflicts only with the other one's flag, so Serial with serials already on gives no
    // message.
    EXPECT_EQ(exclusiveOptionConflict(ExclusiveOption::Grade, false, true),
              "Este produto utiliza controle de seriais! Impossível usar grade!");
    EXPECT_EQ(exclusiveOptionConflict(ExclusiveOption::Serial, true, false),
              "Este produto utiliza grade de preços, impossível usar controle de seriais!");
    EXPECT_TRUE(exclusiveOptionConflict(ExclusiveOption::Grade, false, false).isEmpty());
    EXPECT_TRUE(exclusiveOptionConflict(ExclusiveOption::Serial, false, true).isEmpty());
}

} // namespace
