// The item's figures: packing, shares, ICMS by CST, substitution, IPI, other values and the
// save's checks, over items in memory.
#include "purchasing/items/itemcalculator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kd::purchasing::items {
namespace {

PurchaseItem typed(const char *cst, double rate, double total, const char *cfop = "1102")
{
    // With a quantity of 1 the unit price, subtotal and total all agree. Fields not set here stay
    // absent, which lets a test check that a calculation left them alone.
    PurchaseItem item;
    item.set(QStringLiteral("CST"), QString::fromLatin1(cst));
    item.set(QStringLiteral("CFOP"), QString::fromLatin1(cfop));
    item.set(QStringLiteral("ICMS_ALIQUOTA"), rate);
    item.set(QStringLiteral("QTDE"), 1.0);
    item.set(QStringLiteral("UNITARIO"), total);
    item.set(QStringLiteral("SUBTOTAL"), total);
    item.set(QStringLiteral("TOTAL"), total);
    item.set(QStringLiteral("ICMS_RETIDO"), QStringLiteral("N"));
    return item;
}

NoteFigures baseOfTotalOnly()
{
    // Switching the option off keeps freight and other expenses out of the base, so it comes from
    // the item's total alone.
    NoteFigures n;
    n.baseComFreteOutras = false;
    return n;
}

TEST(PurchaseItemCalculator, IcmsByCstFollowsTheCodesRules)
{
    struct Case
    {
        // The code, rate, reduction and margin go in; the last four figures are what must come
        // out.
        const char *cst;
        double rate, reducao, margem, base, icms, stBase, stValor;
    };
    // On a total of 100, a figure of 7 gives a base of 100 * 7 / 18 = 38.89, and 18% of that is 7.
    // A figure of 40 leaves a base of 60 and a tax of 10.8. For 060 the margin of 40 raises the
    // base to 140, whose 18% is 25.2; less the item's own 18, that leaves 7.2. A zero rate gives a
    // zero base too, not 100.
    const Case cases[] = {
        // A figure up to 7 is the effective rate, above 7 the percentage of base reduction.
        {"020", 18, 7, 0, 100.0 * 7 / 18, 7, 0, 0},
        {"020", 18, 40, 0, 60, 10.8, 0, 0},
        {"060", 18, 0, 40, 100, 18, 140, 7.2},
        {"000", 17, 0, 0, 100, 17, 0, 0},
        {"000", 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cst) + " rate " + std::to_string(c.rate) + " R "
                     + std::to_string(c.reducao));
        PurchaseItem item = typed(c.cst, c.rate, 100);
        item.set(QStringLiteral("ICMS_REDUCAO"), c.reducao);
        item.set(QStringLiteral("SUB_MARGEM"), c.margem);
        // A refused rate leaves the figures uncomputed, so the case stops here rather than
        // comparing them.
        ASSERT_TRUE(calc::icmsByCst(item, baseOfTotalOnly()));
        EXPECT_NEAR(item.number("ICMS_BASE"), c.base, 1e-9);
        EXPECT_NEAR(item.number("ICMS_VALOR"), c.icms, 1e-9);
        EXPECT_NEAR(item.number("SUB_BASE"), c.stBase, 1e-9);
        EXPECT_NEAR(item.number("SUB_VALOR"), c.stValor, 1e-9);
    }
}

TEST(PurchaseItemCalculator, ARateOutsideTheListIsRefusedAndReset)
{
    // 16 is refused, while 0, 17 and 18 pass in the table above. The refusal also writes 0 over
    // the typed rate.
    PurchaseItem item = typed("000", 16, 100);
    EXPECT_FALSE(calc::icmsByCst(item, baseOfTotalOnly()));
    EXPECT_EQ(item.number("ICMS_ALIQUOTA"), 0);
    EXPECT_FALSE(item.has("ICMS_VALOR")); // nothing else computed
    EXPECT_EQ(calc::rateRefusal(), QStringLiteral("Aliquota fora da faixa!"));
}

TEST(PurchaseItemCalculator, TheBaseOptionAddsFreightAndOtherExpenses)
{
    // The base is 1000 + 100 of freight, and 18% of 1100 is 198.
    PurchaseItem item = typed("000", 18, 1000);
    item.set(QStringLiteral("FRETE"), 100.0);
    NoteFigures n;
    n.baseComFreteOutras = true;
    ASSERT_TRUE(calc::icmsByCst(item, n));
    EXPECT_NEAR(item.number("ICMS_BASE"), 1100, 1e-9);
    EXPECT_NEAR(item.number("ICMS_VALOR"), 198, 1e-9);
}

TEST(PurchaseItemCalculator, OtherValuesByCfopAndCst)
{
    // Outside the ICMS credit CFOP 1556 puts the whole amount, plus IPI, into "outras".
    PurchaseItem item = typed("000", 18, 100, "1556");
    // The whole amount is 100 + 10 of freight, and the IPI of 5 makes it 115. The ICMS base of 110
    // is not taken off.
    item.set(QStringLiteral("FRETE"), 10.0);
    item.set(QStringLiteral("IPI_VALOR"), 5.0);
    item.set(QStringLiteral("ICMS_BASE"), 110.0);
    item.set(QStringLiteral("ICMS_VALOR"), 19.8);
    calc::otherValues(item);
    EXPECT_NEAR(item.number("ICMS_OUTRAS"), 115, 1e-9);

    // A purchase CFOP with a reduced base: the rest of the amount is exempt.
    PurchaseItem reduced = typed("020", 18, 100, "1102");
    // Of the 100, 60 is taxed and the remaining 40 goes to the exempt column, leaving nothing for
    // "outras".
    reduced.set(QStringLiteral("ICMS_BASE"), 60.0);
    reduced.set(QStringLiteral("ICMS_VALOR"), 10.8);
    calc::otherValues(reduced);
    EXPECT_NEAR(reduced.number("ICMS_ISENTO"), 40, 1e-9);
    EXPECT_EQ(reduced.number("ICMS_OUTRAS"), 0);

    // CST 000 without ICMS.
    PurchaseItem untaxed = typed("000", 0, 100, "1102");
    // No tax value means the full 100 lands in "outras", although the CFOP is the same as in the
    // reduced case.
    untaxed.set(QStringLiteral("ICMS_VALOR"), 0.0);
    calc::otherValues(untaxed);
    EXPECT_NEAR(untaxed.number("ICMS_OUTRAS"), 100, 1e-9);
}

TEST(PurchaseItemCalculator, PackingOnlySetsTheFractionWhenTheProductHasOne)
{
    PurchaseItem loose;
    loose.set(QStringLiteral("QTDE"), 5.0);
    loose.set(QStringLiteral("CST"), QStringLiteral("020"));
    // A fraction of 0 stands for a product without packing: FRACAO becomes 1, the quantity typed
    // as 5 goes back to 1, and the product's CST replaces the typed 020.
    calc::applyPacking(
        loose, {QStringLiteral("KG"), QStringLiteral("000"), QStringLiteral("12345678"), 0});
    EXPECT_EQ(loose.number("FRACAO"), 1);
    EXPECT_EQ(loose.text("UN_FRACAO"), QStringLiteral("KG"));
    EXPECT_EQ(loose.text("CST"), QStringLiteral("000"));
    EXPECT_EQ(loose.text("CLASSIFICACAO_FISCAL"), QStringLiteral("12345678"));
    EXPECT_EQ(loose.number("QTDE"), 1);

    // The copy starts with the loose item's fields, so quantity and CST are typed again. With a
    // fraction of 12 both survive the call: 2 is not reset to 1 and 060 is not replaced by 000.
    PurchaseItem box = loose;
    box.set(QStringLiteral("QTDE"), 2.0);
    box.set(QStringLiteral("CST"), QStringLiteral("060"));
    calc::applyPacking(box, {QStringLiteral("UN"), QStringLiteral("000"), QString(), 12});
    EXPECT_EQ(box.number("FRACAO"), 12);
    EXPECT_EQ(box.number("QTDE"), 2);
    EXPECT_EQ(box.text("CST"), QStringLiteral("060"));
}

TEST(PurchaseItemCalculator, SharesOfTheNotesFiguresAndAZeroProductsTotal)
{
    NoteFigures n;
    n.frete = 100;
    n.seguro = 20;
    n.outras = 10;
    n.totalProdutos = 1000;
    PurchaseItem item;
    item.set(QStringLiteral("QTDE"), 2.0);
    item.set(QStringLiteral("UNITARIO"), 250.0);
    item.set(QStringLiteral("DESCONTO"), 0.0);
    // The subtotal is 2 * 250 = 500, half of the note's 1000, so the item takes half of each
    // figure: 50, 10 and 5.
    ASSERT_TRUE(calc::unitPriceLeft(item, n));
    EXPECT_NEAR(item.number("SUBTOTAL"), 500, 1e-9);
    EXPECT_NEAR(item.number("FRETE"), 50, 1e-9);
    EXPECT_NEAR(item.number("SEGURO"), 10, 1e-9);
    EXPECT_NEAR(item.number("OUTRAS"), 5, 1e-9);

    // A products total of zero would divide by zero. The item still holds 50, 10 and 5 from the
    // call before, so zeros here prove the shares were rewritten, not skipped; the note's discount
    // of 30 must give 0 as well.
    n.totalProdutos = 0;
    n.desconto = 30;
    calc::quantityLeft(item, n);
    for (const char *c : {"FRETE", "SEGURO", "OUTRAS", "DESCONTO"}) {
        EXPECT_EQ(item.number(QLatin1String(c)), 0) << c;
        EXPECT_TRUE(std::isfinite(item.number(QLatin1String(c)))) << c;
    }

    // A unit price of zero is refused through the return value.
    PurchaseItem zero;
    zero.set(QStringLiteral("UNITARIO"), 0.0);
    EXPECT_FALSE(calc::unitPriceLeft(zero, n));
}

TEST(PurchaseItemCalculator, RequiredFieldsCompareNumbers)
{
    PurchaseItem item = typed("000", 18, 100);
    item.set(QStringLiteral("CODPRODUTO"), QStringLiteral("000030"));
    item.set(QStringLiteral("UN_COMPRA"), QStringLiteral("CX"));
    // The complete item is checked first, so the names listed afterwards can only come from the
    // four changes.
    EXPECT_TRUE(calc::missingFields(item).isEmpty());

    // A lone space counts as empty, and so does a null string. Negative zero counts as zero. The
    // comparison also fixes the order of the names.
    item.set(QStringLiteral("CST"), QStringLiteral(" "));
    item.set(QStringLiteral("CFOP"), QString());
    item.set(QStringLiteral("QTDE"), 0.0001); // shows as 0,000
    item.set(QStringLiteral("TOTAL"), -0.0);
    EXPECT_EQ(calc::missingFields(item), (QStringList{"CST", "CFOP", "QTDE", "TOTAL"}));
}

TEST(PurchaseItemCalculator, IpiAndStSharesOfTheNote)
{
    PurchaseItem item = typed("010", 18, 200);
    item.set(QStringLiteral("IPI_ALIQUOTA"), 10.0);
    // The base is the item's 200, and 10% of it is 20.
    calc::ipiRateLeft(item);
    EXPECT_NEAR(item.number("IPI_BASE"), 200, 1e-9);
    EXPECT_NEAR(item.number("IPI_VALOR"), 20, 1e-9);
    // Choosing kind 0 clears the value just computed from the 10% rate.
    calc::ipiKindChosen(item, 0);
    EXPECT_EQ(item.number("IPI_VALOR"), 0);
    EXPECT_EQ(item.text("IPI_TIPO"), QStringLiteral("0"));

    NoteFigures n;
    n.baseSub = 500;
    n.valorSub = 50;
    // The item's 200 is a fifth of 1000, so it takes a fifth of the note's 500 and 50.
    item.set(QStringLiteral("SUB_PRODUTOS"), 1000.0);
    calc::stProductsLeft(item, n);
    EXPECT_NEAR(item.number("SUB_BASE"), 100, 1e-9);
    EXPECT_NEAR(item.number("SUB_VALOR"), 10, 1e-9);

    // Withheld with the note's credit percentage and no margin: the base from it.
    item.set(QStringLiteral("ICMS_RETIDO"), QStringLiteral("S"));
    // 250 is the total of 200 plus freight of 20 plus the 30 of especialTotal, and 1.5 is 1 + 50 /
    // 100. The result, 375, replaces the proportional 100 found above.
    item.set(QStringLiteral("FRETE"), 20.0);
    n.icmsCreditoPerc = 50;
    n.especialTotal = 30;
    calc::stProductsLeft(item, n);
    EXPECT_NEAR(item.number("SUB_BASE"), 250 * 1.5, 1e-9);
}

} // namespace
} // namespace kd::purchasing::items
