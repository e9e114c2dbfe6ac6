/*
 * Converts the identification, party and reference codes of a document in both directions, each
 * pair of functions sharing one table from the header. Reading goes through StrToEnumerado, which
 * reports a match in ok and still returns a usable value when nothing matched, so a caller must
 * test ok to tell a real code from the fallback. Writing goes through EnumeradoToStr and reports
 * no failure. State codes are the exception, being searched in two parallel arrays.
 */
#include "nfe/model/codes/documentcodes.h"

namespace kd::nfe::codes {

std::string CUFtoUF(int codigo)
{
    // The position found in one array indexes the other: 35 is at index 24 of DFeUFCodigo, and
    // DFeUF[24] is "SP". Reordering one array alone would give wrong states.
    for (std::size_t i = 0; i < std::size(DFeUFCodigo); ++i) {
        if (DFeUFCodigo[i] == codigo)
            return std::string(DFeUF[i]);
    }
    return {};
}

std::string IndicadorPagamentoToStr(TnfeIndicadorPagamento value)
{
    return EnumeradoToStr(value, IndicadorPagamentoTable);
}

// An empty code is a match here and gives ipNenhum with ok true, while "7" gives ipVista with ok
// false.
TnfeIndicadorPagamento StrToIndicadorPagamento(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, IndicadorPagamentoTable);
}

std::string TipoImpressaoToStr(TnfeTipoImpressao value)
{
    return EnumeradoToStr(value, TipoImpressaoTable);
}

TnfeTipoImpressao StrToTipoImpressao(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, TipoImpressaoTable);
}

// Codes start at 1 and ordinals at 0, so a cast cannot replace the table: teOffLine has ordinal 8
// and code "9".
std::string TipoEmissaoToStr(TnfeTipoEmissao value)
{
    return EnumeradoToStr(value, TipoEmissaoTable);
}

TnfeTipoEmissao StrToTipoEmissao(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, TipoEmissaoTable);
}

std::string TipoAmbienteToStr(TnfeTipoAmbiente value)
{
    return EnumeradoToStr(value, TipoAmbienteTable);
}

TnfeTipoAmbiente StrToTipoAmbiente(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, TipoAmbienteTable);
}

std::string ProcessoEmissaoToStr(TnfeProcessoEmissao value)
{
    return EnumeradoToStr(value, ProcessoEmissaoTable);
}

TnfeProcessoEmissao StrToProcessoEmissao(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, ProcessoEmissaoTable);
}

std::string TipoNFeToStr(TnfeTipoNFe value)
{
    return EnumeradoToStr(value, TipoNFeTable);
}

TnfeTipoNFe StrToTipoNFe(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, TipoNFeTable);
}

std::string DestinoOperacaoToStr(TnfeDestinoOperacao value)
{
    return EnumeradoToStr(value, DestinoOperacaoTable);
}

TnfeDestinoOperacao StrToDestinoOperacao(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, DestinoOperacaoTable);
}

std::string ConsumidorFinalToStr(TnfeConsumidorFinal value)
{
    return EnumeradoToStr(value, ConsumidorFinalTable);
}

TnfeConsumidorFinal StrToConsumidorFinal(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, ConsumidorFinalTable);
}

std::string PresencaCompradorToStr(TnfePresencaComprador value)
{
    return EnumeradoToStr(value, PresencaCompradorTable);
}

// The codes jump from "5" to "9"; "6" matches no row and gives pcNao with ok false.
TnfePresencaComprador StrToPresencaComprador(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, PresencaCompradorTable);
}

// Two rows hold crtRegimeNormal, and the later one wins, so it is written as "3" and not as the
// empty text.
std::string CRTToStr(TnfeCRT value)
{
    return EnumeradoToStr(value, CRTTable);
}

// Both an empty and an unknown code give crtRegimeNormal; only ok, true for the empty one,
// separates them.
TnfeCRT StrToCRT(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, CRTTable);
}

std::string indIEDestToStr(TnfeindIEDest value)
{
    return EnumeradoToStr(value, indIEDestTable);
}

TnfeindIEDest StrToindIEDest(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, indIEDestTable);
}

std::string ECFModRefToStr(TnfeECFModRef value)
{
    return EnumeradoToStr(value, ECFModRefTable);
}

// "2b" gives ECFModRef2B, and an unknown code gives the same value as an empty one, but with ok
// false.
TnfeECFModRef StrToECFModRef(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, ECFModRefTable);
}

std::string FinalidadeNFeToStr(TnfeFinalidadeNFe value)
{
    return EnumeradoToStr(value, FinalidadeNFeTable);
}

TnfeFinalidadeNFe StrToFinalidadeNFe(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, FinalidadeNFeTable);
}

std::string IndIntermedToStr(TindIntermed value)
{
    return EnumeradoToStr(value, IndIntermedTable);
}

// Absent and "0" are different answers: empty gives iiSemOperacao, "0" gives
// iiOperacaoSemIntermediador.
TindIntermed StrToIndIntermed(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, IndIntermedTable);
}

std::string IndicadorProcessoToStr(TnfeIndicadorProcesso value)
{
    return EnumeradoToStr(value, IndicadorProcessoTable);
}

TnfeIndicadorProcesso StrToIndicadorProcesso(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, IndicadorProcessoTable);
}

// Same lookup over a table of captions, whose texts are not codes StrToIndicadorProcesso can read
// back.
std::string IndicadorProcessoToDescricao(TnfeIndicadorProcesso value)
{
    return EnumeradoToStr(value, IndicadorProcessoDescricaoTable);
}

} // namespace kd::nfe::codes
