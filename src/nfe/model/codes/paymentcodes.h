/*
 * Ties each payment enum to the text of its codes through constant tables, which serve both
 * directions: the ToStr functions look up the text by value, and the StrTo functions look up the
 * value by text. Payment forms and card brands have a second table of the same shape whose text is
 * the printed description, so the same lookup yields either a code or a description. The tables,
 * not the enumerators' numbers, define the codes. An enumerator therefore has to be kept in step
 * with its table entries by hand.
 */
#pragma once

#include <string>
#include <string_view>

#include "nfe/model/codes/conversion.h"

// Codes of the payment group: form of payment (tPag), card brand (tBand) and card integration
// (tpIntegra), with the descriptions the DANFE prints.
namespace kd::nfe::codes {

// tPag
enum class TnfeFormaPagamento {
    // Numbering starts at 0 and follows the order here, so fpDinheiro is 0 although its code is
    // "01". Convert through the table, never by a cast.
    fpDinheiro,
    fpCheque,
    fpCartaoCredito,
    fpCartaoDebito,
    fpCreditoLoja,
    // The codes jump here while the enum runs on: this is number 5, but its code is "10".
    fpValeAlimentacao,
    fpValeRefeicao,
    fpValePresente,
    fpValeCombustivel,
    fpDuplicataMercantil,
    fpBoletoBancario,
    fpDepositoBancario,
    fpPagamentoInstantaneo,
    fpTransfBancario,
    fpProgramaFidelidade,
    fpSemPagamento,
    fpRegimeEspecial,
    // The number is 17 and the code "99"; code "17" belongs to fpPagamentoInstantaneo, so number
    // and code must not be mixed.
    fpOutro
};
// Codes are held as text, which keeps the leading zero: fpCheque writes as "02". The compiler does
// not check that each enumerator has an entry, so a new form has to be added here and in the
// description table.
inline constexpr CodeEntry<TnfeFormaPagamento> FormaPagamentoTable[] = {
    {"01", TnfeFormaPagamento::fpDinheiro},
    {"02", TnfeFormaPagamento::fpCheque},
    {"03", TnfeFormaPagamento::fpCartaoCredito},
    {"04", TnfeFormaPagamento::fpCartaoDebito},
    {"05", TnfeFormaPagamento::fpCreditoLoja},
    {"10", TnfeFormaPagamento::fpValeAlimentacao},
    {"11", TnfeFormaPagamento::fpValeRefeicao},
    {"12", TnfeFormaPagamento::fpValePresente},
    {"13", TnfeFormaPagamento::fpValeCombustivel},
    {"14", TnfeFormaPagamento::fpDuplicataMercantil},
    {"15", TnfeFormaPagamento::fpBoletoBancario},
    {"16", TnfeFormaPagamento::fpDepositoBancario},
    {"17", TnfeFormaPagamento::fpPagamentoInstantaneo},
    {"18", TnfeFormaPagamento::fpTransfBancario},
    {"19", TnfeFormaPagamento::fpProgramaFidelidade},
    {"90", TnfeFormaPagamento::fpSemPagamento},
    {"98", TnfeFormaPagamento::fpRegimeEspecial},
    {"99", TnfeFormaPagamento::fpOutro},
};
// The text column holds descriptions instead of codes, which lets EnumeradoToStr serve both
// tables. Entries are found by enumerator, so a changed wording alters what is printed but not the
// code that is written.
inline constexpr CodeEntry<TnfeFormaPagamento> FormaPagamentoDescricaoTable[] = {
    {"Dinheiro", TnfeFormaPagamento::fpDinheiro},
    {"Cheque", TnfeFormaPagamento::fpCheque},
    {"Cartão de Crédito", TnfeFormaPagamento::fpCartaoCredito},
    {"Cartão de Débito", TnfeFormaPagamento::fpCartaoDebito},
    {"Crédito Loja", TnfeFormaPagamento::fpCreditoLoja},
    {"Vale Alimentação", TnfeFormaPagamento::fpValeAlimentacao},
    {"Vale Refeição", TnfeFormaPagamento::fpValeRefeicao},
    {"Vale Presente", TnfeFormaPagamento::fpValePresente},
    {"Vale Combustível", TnfeFormaPagamento::fpValeCombustivel},
    {"Duplicata Mercantil", TnfeFormaPagamento::fpDuplicataMercantil},
    {"Boleto Bancário", TnfeFormaPagamento::fpBoletoBancario},
    {"Deposito Bancário", TnfeFormaPagamento::fpDepositoBancario},
    {"Pagamento Instantâneo (PIX)", TnfeFormaPagamento::fpPagamentoInstantaneo},
    {"Transferência Bancária", TnfeFormaPagamento::fpTransfBancario},
    {"Programa Fidelidade", TnfeFormaPagamento::fpProgramaFidelidade},
    {"Sem Pagamento", TnfeFormaPagamento::fpSemPagamento},
    {"Regime Especial NFF", TnfeFormaPagamento::fpRegimeEspecial},
    {"Outro", TnfeFormaPagamento::fpOutro},
};
// Gives the code, not the printed text: fpBoletoBancario becomes "15", while
// FormaPagamentoToDescricao gives "Boleto Bancário".
std::string FormaPagamentoToStr(TnfeFormaPagamento value);
// The result goes through ok as well as the return value. Check ok first, since an unknown code
// also returns some value of the enum.
TnfeFormaPagamento StrToFormaPagamento(bool &ok, std::string_view code);
// The form's description; for fpOutro a filled xPag stands in its place.
std::string FormaPagamentoToDescricao(TnfeFormaPagamento value, std::string_view xPag);

// tBand: 28 brands and, as 255, no brand at all (a card group without a brand code). No brand
// writes as the empty code and prints as the empty description.
enum class TnfeBandeiraCartao {
    // From here to bcTicket the code is the enumerator's number plus one: bcVisa is 0 and writes
    // as "01", bcTicket is 26 and writes as "27".
    bcVisa,
    bcMasterCard,
    bcAmericanExpress,
    bcSorocred,
    bcDinersClub,
    bcElo,
    bcHipercard,
    bcAura,
    bcCabal,
    bcAlelo,
    bcBanesCard,
    bcCalCard,
    bcCredz,
    bcDiscover,
    bcGoodCard,
    bcGreenCard,
    bcHiper,
    bcJcB,
    bcMais,
    bcMaxVan,
    bcPolicard,
    bcRedeCompras,
    bcSodexo,
    bcValeCard,
    bcVerocheque,
    bcVR,
    bcTicket,
    // This breaks the plus-one pattern: its number is 27 but its code is "99", and code "27" is
    // bcTicket.
    bcOutros,
    // The fixed number keeps this value apart from the brands, so one added after bcOutros takes
    // 28 and leaves 255 unchanged. The gap also means that the enum cannot index an array sized by
    // the number of brands.
    bcSemBandeira = 255
};
// Used in both directions, so each code and each brand should appear once. A new brand needs a
// line here and one in the description table.
inline constexpr CodeEntry<TnfeBandeiraCartao> BandeiraCartaoTable[] = {
    {"01", TnfeBandeiraCartao::bcVisa},
    {"02", TnfeBandeiraCartao::bcMasterCard},
    {"03", TnfeBandeiraCartao::bcAmericanExpress},
    {"04", TnfeBandeiraCartao::bcSorocred},
    {"05", TnfeBandeiraCartao::bcDinersClub},
    {"06", TnfeBandeiraCartao::bcElo},
    {"07", TnfeBandeiraCartao::bcHipercard},
    {"08", TnfeBandeiraCartao::bcAura},
    {"09", TnfeBandeiraCartao::bcCabal},
    {"10", TnfeBandeiraCartao::bcAlelo},
    {"11", TnfeBandeiraCartao::bcBanesCard},
    {"12", TnfeBandeiraCartao::bcCalCard},
    {"13", TnfeBandeiraCartao::bcCredz},
    {"14", TnfeBandeiraCartao::bcDiscover},
    {"15", TnfeBandeiraCartao::bcGoodCard},
    {"16", TnfeBandeiraCartao::bcGreenCard},
    {"17", TnfeBandeiraCartao::bcHiper},
    {"18", TnfeBandeiraCartao::bcJcB},
    {"19", TnfeBandeiraCartao::bcMais},
    {"20", TnfeBandeiraCartao::bcMaxVan},
    {"21", TnfeBandeiraCartao::bcPolicard},
    {"22", TnfeBandeiraCartao::bcRedeCompras},
    {"23", TnfeBandeiraCartao::bcSodexo},
    {"24", TnfeBandeiraCartao::bcValeCard},
    {"25", TnfeBandeiraCartao::bcVerocheque},
    {"26", TnfeBandeiraCartao::bcVR},
    {"27", TnfeBandeiraCartao::bcTicket},
    {"99", TnfeBandeiraCartao::bcOutros},
    {"", TnfeBandeiraCartao::bcSemBandeira},
};
// Holds the printed names for the same enumerators: bcDinersClub is "05" in the code table and
// "Diners Club" here.
inline constexpr CodeEntry<TnfeBandeiraCartao> BandeiraCartaoDescricaoTable[] = {
    {"Visa", TnfeBandeiraCartao::bcVisa},
    {"MasterCard", TnfeBandeiraCartao::bcMasterCard},
    {"AmericanExpress", TnfeBandeiraCartao::bcAmericanExpress},
    {"Sorocred", TnfeBandeiraCartao::bcSorocred},
    {"Diners Club", TnfeBandeiraCartao::bcDinersClub},
    {"Elo", TnfeBandeiraCartao::bcElo},
    {"Hipercard", TnfeBandeiraCartao::bcHipercard},
    {"Aura", TnfeBandeiraCartao::bcAura},
    {"Cabal", TnfeBandeiraCartao::bcCabal},
    {"Alelo", TnfeBandeiraCartao::bcAlelo},
    {"BanesCard", TnfeBandeiraCartao::bcBanesCard},
    {"CalCard", TnfeBandeiraCartao::bcCalCard},
    {"Credz", TnfeBandeiraCartao::bcCredz},
    {"Discover", TnfeBandeiraCartao::bcDiscover},
    {"GoodCard", TnfeBandeiraCartao::bcGoodCard},
    {"GreenCard", TnfeBandeiraCartao::bcGreenCard},
    {"Hiper", TnfeBandeiraCartao::bcHiper},
    {"JcB", TnfeBandeiraCartao::bcJcB},
    {"Mais", TnfeBandeiraCartao::bcMais},
    {"MaxVan", TnfeBandeiraCartao::bcMaxVan},
    {"Policard", TnfeBandeiraCartao::bcPolicard},
    {"RedeCompras", TnfeBandeiraCartao::bcRedeCompras},
    {"Sodexo", TnfeBandeiraCartao::bcSodexo},
    {"ValeCard", TnfeBandeiraCartao::bcValeCard},
    {"Verocheque", TnfeBandeiraCartao::bcVerocheque},
    {"VR", TnfeBandeiraCartao::bcVR},
    {"Ticket", TnfeBandeiraCartao::bcTicket},
    {"Outros", TnfeBandeiraCartao::bcOutros},
    {"", TnfeBandeiraCartao::bcSemBandeira},
};
std::string BandeiraCartaoToStr(TnfeBandeiraCartao value);
// Takes codes such as "06" for bcElo, not brand names, because it searches the code table only.
// Test ok before using the brand.
TnfeBandeiraCartao StrToBandeiraCartao(bool &ok, std::string_view code);
std::string BandeiraCartaoToDescricao(TnfeBandeiraCartao value);

// tpIntegra
enum class TtpIntegra { tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado };
// The digits happen to equal the enumerators' numbers (tiPagIntegrado is 1 and "1"), but
// conversion still goes through this table, so reordering the enum would not change the codes.
inline constexpr CodeEntry<TtpIntegra> tpIntegraTable[] = {
    {"", TtpIntegra::tiNaoInformado},
    {"1", TtpIntegra::tiPagIntegrado},
    {"2", TtpIntegra::tiPagNaoIntegrado},
};
std::string tpIntegraToStr(TtpIntegra value);
// As with the other readers, ok tells a recognised code from an unknown one; the returned value
// alone does not.
TtpIntegra StrTotpIntegra(bool &ok, std::string_view code);

} // namespace kd::nfe::codes
