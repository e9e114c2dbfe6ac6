/*
 * Checks the arithmetic that leads from an invoice value to a cost and a sale price, and back from
 * a typed price to the profit. The functions work on a PriceFormation sheet as if a user had just
 * left a field: the field is set first, then the matching function recalculates what depends on
 * it. Two helpers build the sheets that most tests start from, a purchase of 100 and the same
 * purchase with its sale costs. No database or window is involved.
 */
#include "catalogue/product/priceformation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kd::catalogue;

namespace {

// The invoice of 100 with its buying taxes, as a user leaves the fields in turn.
PriceFormation boughtFor100()
{
    PriceFormation s;
    s.valorUltimaCompra = 100;
    s.icmsEntradaP = 12;
    s.desconto = 3;
    s.frete = 5;
    s.ipiP = 10;
    // Purchase tax and discount come off, freight and IPI are added: 100 - 12 - 3 + 5 + 10 = 100,
    // so the cost happens to equal the invoice.
    price::costValueLeft(s);
    return s;
}

// With the sale percentages 18, 0.65, 3, 0, 5, 2 and a profit of 30 % left in turn.
PriceFormation pricedWithCosts()
{
    PriceFormation s = boughtFor100();
    const std::pair<SaleCost, double> costs[] = {{SaleCost::IcmsSaida, 18},
                                                 {SaleCost::Pis, 0.65},
                                                 {SaleCost::Cofins, 3},
                                                 {SaleCost::ContribuicaoSocial, 0},
                                                 {SaleCost::CustoOperacional, 5},
                                                 {SaleCost::Comissao, 2},
                                                 {SaleCost::Lucro, 30}};
    // Each percentage is written before its field is "left", because saleCostLeft() works from the
    // value already in the sheet. The order counts too: the commission brings the totals up to
    // date, so it comes after the other costs.
    for (const auto &[cost, percent] : costs) {
        switch (cost) {
        case SaleCost::IcmsSaida:
            s.icmsSaidaP = percent;
            break;
        case SaleCost::Pis:
            s.pisP = percent;
            break;
        case SaleCost::Cofins:
            s.cofinsP = percent;
            break;
        case SaleCost::ContribuicaoSocial:
            s.contribuicaoSocialP = percent;
            break;
        case SaleCost::CustoOperacional:
            s.custoOperacionalP = percent;
            break;
        case SaleCost::Comissao:
            s.comissaoP = percent;
            break;
        case SaleCost::Lucro:
            s.lucroP = percent;
            break;
        }
        price::saleCostLeft(s, cost);
    }
    return s;
}

} // namespace

TEST(PriceFormation, TheInvoiceWithItsTaxesGivesTheCostOfPurchase)
{
    const PriceFormation s = boughtFor100();
    EXPECT_DOUBLE_EQ(s.icmsEntrada, 12);
    EXPECT_DOUBLE_EQ(s.ipi, 10);
    EXPECT_DOUBLE_EQ(s.custoCompra, 100);
    EXPECT_DOUBLE_EQ(s.novoPrecoCusto, 100);
}

TEST(PriceFormation, SaleCostsAndProfitAddUpToThePrice)
{
    const PriceFormation s = pricedWithCosts();
    // 18 + 0.65 + 3 + 0 + 5 + 2 = 28.65. On a cost of 100 the percentages equal the amounts, so
    // the price is 100 + 28.65 + 30 = 158.65.
    EXPECT_NEAR(s.totalCustoP, 28.65, 1e-9);
    EXPECT_NEAR(s.totalCusto, 28.65, 1e-9);
    EXPECT_DOUBLE_EQ(s.lucro, 30);
    EXPECT_NEAR(s.precoVenda, 158.65, 1e-9);
    EXPECT_NEAR(s.novoPrecoVenda, 158.65, 1e-9);
}

TEST(PriceFormation, AnOtherSalePercentAloneDoesNotMoveTheTotalsUntilTheCommission)
{
    PriceFormation s = pricedWithCosts();
    // One point more than before. Its own amount follows at once, but the total and the price rise
    // by 1 only when the commission is left.
    s.pisP = 1.65;
    price::saleCostLeft(s, SaleCost::Pis);
    EXPECT_NEAR(s.pis, 1.65, 1e-9);
    EXPECT_NEAR(s.totalCusto, 28.65, 1e-9);
    EXPECT_NEAR(s.precoVenda, 158.65, 1e-9);
    price::saleCostLeft(s, SaleCost::Comissao);
    EXPECT_NEAR(s.totalCusto, 29.65, 1e-9);
    EXPECT_NEAR(s.precoVenda, 159.65, 1e-9);
}

TEST(PriceFormation, ANewCostPricesOnTheSalePrice)
{
    PriceFormation s = pricedWithCosts();
    s.novoPrecoCusto = 100;
    ASSERT_TRUE(price::fromNewCost(s));
    // The percentages now count on the sale price and not on the cost: costs and profit take 58.65
    // %, the cost of 100 is the remaining 41.35 %, and 100 / 0.4135 = 241.84. The profit is 30 %
    // of that, 72.55.
    EXPECT_NEAR(s.precoVenda, 241.84, 0.005);
    EXPECT_DOUBLE_EQ(s.novoPrecoVenda, s.precoVenda);
    EXPECT_NEAR(s.lucro, 72.55, 0.005);
    EXPECT_NEAR(s.icmsSaida, s.precoVenda * 0.18, 1e-9);
    EXPECT_NEAR(s.totalCusto, s.precoVenda * 0.2865, 1e-9);
}

TEST(PriceFormation, PercentagesThatLeaveNoPriceAreRefusedAndNothingChanges)
{
    struct Case
    {
        const char *name;
        double lucroP;
    };
    // 28.65 % of costs: a profit of 71.35 % sums to 100, 80 % goes beyond it.
    for (const Case c : {Case{"sum of 100", 71.35}, Case{"beyond 100", 80}}) {
        SCOPED_TRACE(c.name);
        PriceFormation s = pricedWithCosts();
        s.lucroP = c.lucroP;
        s.novoPrecoCusto = 100;
        // A copy of the whole sheet: comparing all columns shows that a refusal leaves no
        // half-done calculation behind.
        const PriceFormation before = s;
        EXPECT_FALSE(price::fromNewCost(s));
        EXPECT_EQ(s.columns(), before.columns());
    }
}

TEST(PriceFormation, ATypedSalePriceStaysAndGivesTheProfitItLeaves)
{
    PriceFormation s = pricedWithCosts();
    ASSERT_TRUE(price::fromNewPrice(s, 200));
    // Of a price of 200 the cost of 100 takes 50 %, and the sale costs another 28.65 %, which
    // leaves 21.35 %.
    EXPECT_NEAR(s.lucroP, 21.35, 1e-9);
    EXPECT_DOUBLE_EQ(s.novoPrecoVenda, 200);
    EXPECT_DOUBLE_EQ(s.precoVenda, 200);
    EXPECT_NEAR(s.lucro, 200 - 100 - 28.65, 1e-9);
}

TEST(PriceFormation, APriceOfZeroIsRefused)
{
    PriceFormation s = pricedWithCosts();
    const PriceFormation before = s;
    // The profit is a share of the price, and a price of zero has no shares.
    EXPECT_FALSE(price::fromNewPrice(s, 0));
    EXPECT_EQ(s.columns(), before.columns());
}

TEST(PriceFormation, TheIpiValueGivesBothPercentagesUnlessThereIsNoInvoice)
{
    PriceFormation s = boughtFor100();
    // The amount is typed here instead of the percentage: 15 on an invoice of 100 gives 15 %, and
    // the cost rises by the extra 5 to 105.
    s.ipi = 15;
    ASSERT_TRUE(price::ipiValueLeft(s));
    EXPECT_DOUBLE_EQ(s.ipiP, 15);
    EXPECT_DOUBLE_EQ(s.icmsEntradaP, 12);
    EXPECT_DOUBLE_EQ(s.custoCompra, 105);

    // With no invoice value there is nothing to take a percentage of, so the call refuses and the
    // percentage stays 0.
    PriceFormation empty;
    empty.ipi = 5;
    EXPECT_FALSE(price::ipiValueLeft(empty));
    EXPECT_DOUBLE_EQ(empty.ipiP, 0);
}

TEST(PriceFormation, TheMarkupIsTheWholePercentOverCost)
{
    struct Case
    {
        double venda;
        double custo;
        QString text;
    };
    // The fraction is dropped, not rounded: 14.999 over 10 is 49.99 % and reads "49". A price
    // below cost gives a negative markup, and a cost of 0 gives an empty text because there is
    // nothing to divide by.
    const Case cases[] = {
        {15, 10, "50"}, {14.999, 10, "49"}, {9, 10, "-10"}, {9.5, 10, "-5"}, {15, 0, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.venda);
        EXPECT_EQ(price::markupText(c.venda, c.custo), c.text);
    }
}

TEST(PriceFormation, TheSheetReadsItsColumnsInAnyCase)
{
    // Column names come in lower, mixed and upper case, and a null value is read as 0.
    const PriceFormation s = PriceFormation::fromColumns(
        {{"valor_ultima_compra", 100}, {"Lucro_P", 30}, {"NOVO_PRECO_VENDA", QVariant()}});
    EXPECT_DOUBLE_EQ(s.valorUltimaCompra, 100);
    EXPECT_DOUBLE_EQ(s.lucroP, 30);
    EXPECT_DOUBLE_EQ(s.novoPrecoVenda, 0);
}
