// The import's fixed tables and its one cost and margin rule.
#include "nfeimport/core/importrules.h"

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using namespace kd::nfeimport;
using Cst = nfe::codes::TnfeCSTIcms;
using Csosn = nfe::codes::TnfeCSOSNIcms;
using Origin = nfe::codes::TnfeOrigemMercadoria;

// An outgoing code of the 5 or 6 series becomes an entry code of the 1 or 2 series, and several
// may share one result: 5403, 5405 both give 1403. 5949 and 6404 have no entry code of their own
// and come back unchanged.
TEST(ImportRules, EntryCfopTable)
{
    // Naming std::pair in the first row fixes the element type of the whole list. The braced rows
    // after it only convert to that type, so the name cannot be dropped from the first row.
    for (const auto &[out, in] : {std::pair{"5405", "1403"},
                                  {"5403", "1403"},
                                  {"5101", "1102"},
                                  {"5102", "1102"},
                                  {"6101", "2102"},
                                  {"6102", "2102"},
                                  {"6403", "2403"},
                                  {"6910", "2102"},
                                  {"6911", "2102"},
                                  {"5910", "1102"},
                                  {"5911", "1102"},
                                  {"5401", "1401"},
                                  {"6401", "2401"},
                                  {"5949", "5949"},
                                  {"6404", "6404"}})
        EXPECT_EQ(entryCfop(QString::fromLatin1(out)), QString::fromLatin1(in)) << out;
}

TEST(ImportRules, CstTextAndTaxSituation)
{
    // Origin and CSOSN stay fixed in this table, so the last two digits come from the CST alone:
    // the national origin gives 0 and cst10 gives 10, hence 010.
    for (const auto &[situation, text] : {std::pair{Cst::cst00, "000"},
                                          {Cst::cst10, "010"},
                                          {Cst::cst20, "020"},
                                          {Cst::cst30, "030"},
                                          {Cst::cst40, "040"},
                                          {Cst::cst41, "041"},
                                          {Cst::cst45, ""},
                                          {Cst::cst50, "050"},
                                          {Cst::cst51, "051"},
                                          {Cst::cst60, "060"},
                                          {Cst::cst70, "070"},
                                          {Cst::cst80, ""},
                                          {Cst::cst81, ""},
                                          {Cst::cst90, "090"},
                                          {Cst::cstPart10, ""},
                                          {Cst::cstRep60, ""},
                                          {Cst::cstVazio, ""},
                                          {Cst::cstICMSSN, ""}})
        EXPECT_EQ(cstText(Origin::oeNacional, situation, Csosn::csosnVazio),
                  QString::fromLatin1(text))
            << text;
    // The origin is the first digit; a CSOSN gives the CST of its situation.
    struct Case
    {
        Origin origin;
        Cst cst;
        Csosn csosn;
        const char *text;
    };
    // With cstVazio the last two digits come from the CSOSN: 201, 202, 203 and 500 give 60, 300
    // gives 40, 400 gives 41, and 101, 102 and 900 give 00. So csosn202 with origin digit 1 is
    // 160.
    for (const Case &c :
         {Case{Origin::oeEstrangeiraAdquiridaBrasil, Cst::cst10, Csosn::csosnVazio, "210"},
          Case{Origin::oeEstrangeiraImportacaoDireta, Cst::cst00, Csosn::csosnVazio, "100"},
          Case{Origin::oeNacional, Cst::cstVazio, Csosn::csosn500, "060"},
          Case{Origin::oeEstrangeiraImportacaoDireta, Cst::cstVazio, Csosn::csosn202, "160"},
          Case{Origin::oeNacional, Cst::cstVazio, Csosn::csosn201, "060"},
          Case{Origin::oeNacional, Cst::cstVazio, Csosn::csosn203, "060"},
          Case{Origin::oeNacional, Cst::cstVazio, Csosn::csosn300, "040"},
          Case{Origin::oeNacional, Cst::cstVazio, Csosn::csosn400, "041"},
          Case{Origin::oeNacional, Cst::cstVazio, Csosn::csosn101, "000"},
          Case{Origin::oeNacional, Cst::cstVazio, Csosn::csosn102, "000"},
          Case{Origin::oeNacional, Cst::cstVazio, Csosn::csosn900, "000"}})
        EXPECT_EQ(cstText(c.origin, c.cst, c.csosn), QString::fromLatin1(c.text)) << c.text;
    // The origin digit plays no part in the lookup: 260 gets the pair of 060, 141 that of 041 and
    // 800 that of 000.
    for (const auto &[cst, st, csosn] : {std::tuple{"060", "F", "101"},
                                         {"010", "F", "101"},
                                         {"070", "F", "101"},
                                         {"040", "I", "300"},
                                         {"030", "I", "300"},
                                         {"041", "N", "400"},
                                         {"050", "N", "400"},
                                         {"051", "N", "400"},
                                         {"090", "N", "400"},
                                         {"000", "T", "102"},
                                         {"020", "T", "102"},
                                         {"", "T", "102"},
                                         {"260", "F", "101"},
                                         {"141", "N", "400"},
                                         {"800", "T", "102"}}) {
        const auto got = taxSituation(QString::fromLatin1(cst));
        EXPECT_EQ(got.first, QString::fromLatin1(st)) << cst;
        EXPECT_EQ(got.second, QString::fromLatin1(csosn)) << cst;
    }
}

TEST(ImportRules, EffectiveRateAfterABaseReduction)
{
    // The result is rounded: 12 x (100 - 41.67) / 100 is 6.9996 and has to come out as 7.0, just
    // as 18 x 66.67 / 100 = 12.0006 has to give 12.0.
    EXPECT_DOUBLE_EQ(effectiveIcmsRate(12, 41.67), 7.0);
    // Without a reduction the answer is 0, not the full rate of 18.
    EXPECT_DOUBLE_EQ(effectiveIcmsRate(18, 0), 0.0);
    EXPECT_DOUBLE_EQ(effectiveIcmsRate(18, 33.33), 12.0);
}

TEST(ImportRules, OneCostRuleAndOneMarkupInEveryEdit)
{
    purchasing::ColumnRow item;
    item.set("QTDE", 2.0);
    item.set("TOTAL", 120.0);
    item.set("FRETE", 10.0);
    item.set("SUB_VALOR", 6.0);
    item.set("IPI_VALOR", 4.0);
    // The fraction is part of the divisor of the cost, so 0 has to be replaced before the
    // division.
    editFraction(item, 0); // 0 or less: 1
    EXPECT_DOUBLE_EQ(item.number("FRACAO"), 1);
    EXPECT_DOUBLE_EQ(item.number("PRECOCUSTO"), 70.0); // (120 + 10 + 4 + 6) / 2
    // No margin has been set yet, which counts as 0%, so the price equals the cost.
    EXPECT_DOUBLE_EQ(item.number("PRECOVENDA"), 70.0);
    editFraction(item, 12);
    // The divisor is quantity times fraction, 2 x 12 = 24 units.
    EXPECT_NEAR(item.number("PRECOCUSTO"), 140.0 / 24, 1e-12);

    editCost(item, 10.0);
    editMargin(item, 30);
    EXPECT_DOUBLE_EQ(item.number("PRECOVENDA"), 13.0);
    // A typed price works back to the margin: 15 / 10 - 1 is 50%.
    editPrice(item, 15.0);
    EXPECT_DOUBLE_EQ(item.number("PMARGEM"), 50.0);
    // The cost is worked out again from the totals, which drops the typed 10.0: 140 / 24 = 5.8333,
    // and 50% on top makes 8.75.
    editFraction(item, 12); // keeps the markup on the new cost
    EXPECT_NEAR(item.number("PRECOVENDA"), 140.0 / 24 * 1.5, 1e-9);
    // A cost of zero is no base for a markup, so the margin becomes 0 instead of a division by
    // zero.
    editCost(item, 0);
    EXPECT_DOUBLE_EQ(item.number("PMARGEM"), 0.0);
}

TEST(ImportRules, BarcodesAndCnpj)
{
    // The barcode is 978100, the six digits of the product and an EAN-13 check digit. The weighted
    // sum of 978100000012 is 48, so 2 completes it to 50.
    EXPECT_EQ(generatedBarcode("000012"), "9781000000122");
    EXPECT_TRUE(isGtin("9781000000122"));
    EXPECT_TRUE(isGtin("7891000100103"));
    // The first twelve digits add up to 47 with the weights 1 and 3, so the check digit must be 3
    // and a 4 is refused.
    EXPECT_FALSE(isGtin("7891000100104"));
    EXPECT_FALSE(isGtin("SEM GTIN"));
    EXPECT_FALSE(isGtin(""));
    // The fourteen digits are grouped as 2, 3, 3, 4 and 2.
    EXPECT_EQ(formatCnpj("99999999999999"), "99.999.999/9999-99");
}

} // namespace
} // namespace kd::testing
