/*
 * Converts payment forms, card brands and the integration mark to codes or descriptions and back.
 * Each function hands the matching table from the header to the shared converters, and no state is
 * kept between calls.
 */
#include "nfe/model/codes/paymentcodes.h"

namespace kd::nfe::codes {

std::string FormaPagamentoToStr(TnfeFormaPagamento value)
{
    return EnumeradoToStr(value, FormaPagamentoTable);
}

TnfeFormaPagamento StrToFormaPagamento(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, FormaPagamentoTable);
}

std::string FormaPagamentoToDescricao(TnfeFormaPagamento value, std::string_view xPag)
{
    // Only fpOutro takes the caller's text: with xPag "Permuta" it gives "Permuta", while
    // fpDinheiro with the same xPag still gives "Dinheiro".
    if (value == TnfeFormaPagamento::fpOutro && !xPag.empty())
        return std::string(xPag);
    return EnumeradoToStr(value, FormaPagamentoDescricaoTable);
}

std::string BandeiraCartaoToStr(TnfeBandeiraCartao value)
{
    return EnumeradoToStr(value, BandeiraCartaoTable);
}

TnfeBandeiraCartao StrToBandeiraCartao(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, BandeiraCartaoTable);
}

std::string BandeiraCartaoToDescricao(TnfeBandeiraCartao value)
{
    return EnumeradoToStr(value, BandeiraCartaoDescricaoTable);
}

std::string tpIntegraToStr(TtpIntegra value)
{
    return EnumeradoToStr(value, tpIntegraTable);
}

TtpIntegra StrTotpIntegra(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, tpIntegraTable);
}

} // namespace kd::nfe::codes
