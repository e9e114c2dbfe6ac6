/*
 * Checks the payment codes: forms of payment, card brands and card integration. Loops cover the
 * tables in both directions, and single cases cover the two special points: a free description
 * that applies to one form, and a "no brand" value whose ordinal lies far outside its table.
 */
#include "nfe/model/codes/paymentcodes.h"

#include <gtest/gtest.h>

#include "tablecheck.h"

namespace kd::nfe::codes {
namespace {

using testing::expectBothWays;
using testing::ordinal;
using testing::read;

TEST(PaymentCodes, EveryTableConvertsEveryEntryBothWays)
{
    EXPECT_EQ(std::size(FormaPagamentoTable), 18u);
    expectBothWays(FormaPagamentoTable, FormaPagamentoToStr, StrToFormaPagamento);
    EXPECT_EQ(std::size(FormaPagamentoDescricaoTable), 18u);
    // The empty second argument makes fpOutro fall back to its table text, so one loop can check
    // all 18 rows.
    testing::expectWrites(FormaPagamentoDescricaoTable, [](TnfeFormaPagamento value) {
        return FormaPagamentoToDescricao(value, "");
    });
    // 28 brands and, last, no brand with the empty code.
    EXPECT_EQ(std::size(BandeiraCartaoTable), 29u);
    expectBothWays(BandeiraCartaoTable, BandeiraCartaoToStr, StrToBandeiraCartao);
    EXPECT_EQ(std::size(BandeiraCartaoDescricaoTable), 29u);
    testing::expectWrites(BandeiraCartaoDescricaoTable, BandeiraCartaoToDescricao);
    EXPECT_EQ(std::size(tpIntegraTable), 3u);
    expectBothWays(tpIntegraTable, tpIntegraToStr, StrTotpIntegra);
}

TEST(PaymentCodes, FormsOfPayment)
{
    EXPECT_EQ(FormaPagamentoToStr(TnfeFormaPagamento::fpPagamentoInstantaneo), "17");
    EXPECT_EQ(FormaPagamentoToStr(TnfeFormaPagamento::fpSemPagamento), "90");
    // The codes have gaps, and an empty code is not accepted here: both "06" and "" give
    // fpDinheiro with ok false. Ignoring ok would record a missing form as cash.
    EXPECT_EQ(read(StrToFormaPagamento, "06"), std::pair(TnfeFormaPagamento::fpDinheiro, false));
    EXPECT_EQ(read(StrToFormaPagamento, ""), std::pair(TnfeFormaPagamento::fpDinheiro, false));
    EXPECT_EQ(read(StrToFormaPagamento, "99"), std::pair(TnfeFormaPagamento::fpOutro, true));
}

TEST(PaymentCodes, OnlyOtherFormsTakeTheFreeDescription)
{
    // The caller's text replaces the table's when the form is fpOutro and the text is not empty;
    // fpCheque ignores it.
    EXPECT_EQ(FormaPagamentoToDescricao(TnfeFormaPagamento::fpOutro, "X"), "X");
    EXPECT_EQ(FormaPagamentoToDescricao(TnfeFormaPagamento::fpOutro, ""), "Outro");
    EXPECT_EQ(FormaPagamentoToDescricao(TnfeFormaPagamento::fpCheque, "X"), "Cheque");
    EXPECT_EQ(FormaPagamentoToDescricao(TnfeFormaPagamento::fpPagamentoInstantaneo, ""),
              "Pagamento Instantâneo (PIX)");
}

TEST(PaymentCodes, NoBrandIs255WithTheEmptyCodeAndDescription)
{
    // The table has 29 rows, so 255 cannot serve as an index into it: brands must be looked up by
    // value.
    EXPECT_EQ(ordinal(TnfeBandeiraCartao::bcSemBandeira), 255);
    EXPECT_EQ(ordinal(TnfeBandeiraCartao::bcOutros), 27);
    EXPECT_EQ(read(StrToBandeiraCartao, ""), std::pair(TnfeBandeiraCartao::bcSemBandeira, true));
    EXPECT_EQ(BandeiraCartaoToStr(TnfeBandeiraCartao::bcSemBandeira), "");
    EXPECT_EQ(BandeiraCartaoToDescricao(TnfeBandeiraCartao::bcSemBandeira), "");
    // "28" is no code, although there are 28 brands: bcOutros has ordinal 27 and writes "99".
    EXPECT_EQ(read(StrToBandeiraCartao, "28"), std::pair(TnfeBandeiraCartao::bcVisa, false));
    EXPECT_EQ(BandeiraCartaoToStr(TnfeBandeiraCartao::bcOutros), "99");
    EXPECT_EQ(BandeiraCartaoToDescricao(TnfeBandeiraCartao::bcDinersClub), "Diners Club");
    EXPECT_EQ(BandeiraCartaoToDescricao(TnfeBandeiraCartao::bcJcB), "JcB");
}

TEST(PaymentCodes, CardIntegrationReadsEmptyAsNotInformed)
{
    EXPECT_EQ(read(StrTotpIntegra, ""), std::pair(TtpIntegra::tiNaoInformado, true));
    EXPECT_EQ(tpIntegraToStr(TtpIntegra::tiNaoInformado), "");
    // Same value as for the empty code above; ok alone shows that "3" was not understood.
    EXPECT_EQ(read(StrTotpIntegra, "3"), std::pair(TtpIntegra::tiNaoInformado, false));
}

} // namespace
} // namespace kd::nfe::codes
