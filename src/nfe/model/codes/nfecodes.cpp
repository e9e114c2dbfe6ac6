/*
 * Turns NF-e values into codes, service names, schema names, version numbers and the captions
 * printed on the DANFE. Most functions are one lookup in a constant table of the header. Captions
 * of numbered codes go through describe, which falls back to the code itself and a fixed text, so
 * an unknown number still prints something. Versions are the exception on reading: a number is
 * placed by ranges and not by a table. No state is shared, and calls need no order.
 */
#include "nfe/model/codes/nfecodes.h"

namespace kd::nfe::codes {

namespace {

// Two forms, because the Portuguese adjective agrees with the noun described: masculine for
// restriction, type and fuel, feminine for colour, species and VIN.
constexpr std::string_view naoDefinido = "NÃO DEFINIDO";
constexpr std::string_view naoDefinida = "NÃO DEFINIDA";

// The caption of a numbered code, or `shown` followed directly by `unknown`.
template<std::size_t N>
std::string describe(int codigo, const MapEntry<int, std::string_view> (&table)[N],
                     std::string_view shown, std::string_view unknown)
{
    // The empty view marks a code without a row, so a row with an empty caption would be taken for
    // an unknown code.
    const std::string_view text = MapLookup(codigo, table, std::string_view());
    if (!text.empty())
        return std::string(text);
    return std::string(shown) + std::string(unknown);
}

} // namespace

std::string LayOutToServico(TLayOut value)
{
    return EnumeradoToStr(value, LayOutServicoTable);
}

TLayOut ServicoToLayOut(bool &ok, std::string_view servico)
{
    // The name cannot tell the event layouts apart: LayNFeCCe writes "RecepcaoEvento", which does
    // not read back as LayNFeCCe.
    return StrToEnumerado(ok, servico, LayOutServicoTable);
}

TSchemaNFe LayOutToSchema(TLayOut value)
{
    // Each layout of the enum has a row today; schErro shows up when a new one is added without
    // its row.
    return MapLookup(value, LayOutSchemaTable, TSchemaNFe::schErro);
}

std::string SchemaNFeToStr(TSchemaNFe value)
{
    return EnumeradoToStr(value, SchemaNFeTable);
}

std::string TpEventoToSchemaEvento(TSchemaNFe value)
{
    // schEnvEPEC has a row and scheventoEPEC has none, so the schema LayOutToSchema gives for
    // LayNFCeEPEC yields the empty text here.
    return EnumeradoToStr(value, SchemaEventoTable);
}

std::string ModeloDFToStr(TnfeModeloDF value)
{
    return EnumeradoToStr(value, ModeloDFTable);
}

TnfeModeloDF StrToModeloDF(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, ModeloDFTable);
}

std::string ModeloDFToPrefixo(TnfeModeloDF value)
{
    return value == TnfeModeloDF::moNFCe ? "NFCe" : "NFe";
}

TnfeIndicadorNFe StrToIndicadorNFe(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, IndicadorNFeTable);
}

std::string VersaoQrCodeToStr(TnfeVersaoQrCode value)
{
    return EnumeradoToStr(value, VersaoQrCodeTable);
}

double VersaoQrCodeToDbl(TnfeVersaoQrCode value)
{
    switch (value) {
    case TnfeVersaoQrCode::veqr100:
        return 1;
    case TnfeVersaoQrCode::veqr200:
        return 2;
    default:
        return 0;
    }
}

std::string TipoOperacaoToStr(TnfeTipoOperacao value)
{
    return EnumeradoToStr(value, TipoOperacaoTable);
}

TnfeTipoOperacao StrToTipoOperacao(bool &ok, std::string_view code)
{
    // An unknown text gives toVendaConcessionaria, the first row, and not toOutros, whose code is
    // "0".
    return StrToEnumerado(ok, code, TipoOperacaoTable);
}

std::string CondicaoVeiculoToStr(TnfeCondicaoVeiculo value)
{
    return EnumeradoToStr(value, CondicaoVeiculoTable);
}

TnfeCondicaoVeiculo StrToCondicaoVeiculo(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, CondicaoVeiculoTable);
}

std::string TipoArmaToStr(TnfeTipoArma value)
{
    return EnumeradoToStr(value, TipoArmaTable);
}

TnfeTipoArma StrToTipoArma(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, TipoArmaTable);
}

std::string IndEscalaToStr(TnfeIndEscala value)
{
    return EnumeradoToStr(value, IndEscalaTable);
}

TnfeIndEscala StrToIndEscala(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, IndEscalaTable);
}

std::string ModalidadeFreteToStr(TnfeModalidadeFrete value)
{
    return EnumeradoToStr(value, ModalidadeFreteTable);
}

TnfeModalidadeFrete StrToModalidadeFrete(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, ModalidadeFreteTable);
}

std::string AutorizacaoToStr(TAutorizacao value)
{
    return EnumeradoToStr(value, AutorizacaoTable);
}

TAutorizacao StrToAutorizacao(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, AutorizacaoTable);
}

std::string VersaoDFToStr(TnfeVersaoDF value)
{
    return EnumeradoToStr(value, VersaoDFTable);
}

double VersaoDFToDbl(TnfeVersaoDF value)
{
    return MapLookup(value, VersaoDFNumeroTable, 0.0);
}

TnfeVersaoDF DblToVersaoDF(bool &ok, double versao)
{
    ok = true;
    // A value a little under a limit falls into the lower version: 3.1 held as a float and widened
    // is about 3.0999999 and gives ve300.
    if (versao < 3.0)
        return TnfeVersaoDF::ve200;
    if (versao >= 3.0 && versao < 3.1)
        return TnfeVersaoDF::ve300;
    if (versao >= 3.1 && versao < 4.0)
        return TnfeVersaoDF::ve310;
    // Must stay a test and not become a plain else: every comparison with NaN is false, and that
    // is how NaN gets past all four to the failure below.
    if (versao >= 4.0)
        return TnfeVersaoDF::ve400;
    ok = false; // not a number
    return TnfeVersaoDF::ve310;
}

std::string DescricaoRestricaoVeiculo(int codigo)
{
    // For example 9 gives "9-OUTRAS", and 5, which has no row, gives "5NÃO DEFINIDO".
    return describe(codigo, RestricaoVeiculoTable, std::to_string(codigo), naoDefinido);
}

std::string DescricaoCorVeiculo(std::string_view codigo)
{
    // The 0 for a text that is no number works because the table has no row 0; adding one would
    // give its caption to such texts.
    return describe(textToInt(codigo, 0), CorVeiculoTable, codigo, naoDefinida);
}

std::string DescricaoCondicaoVeiculo(TnfeCondicaoVeiculo value)
{
    return EnumeradoToStr(value, CondicaoVeiculoDescricaoTable);
}

std::string DescricaoVINVeiculo(std::string_view codigo)
{
    // Unlike describe, the fallback does not repeat the code: "r" gives just "NÃO DEFINIDA".
    return std::string(MapLookup(codigo, VINVeiculoTable, naoDefinida));
}

std::string DescricaoEspecieVeiculo(int codigo)
{
    return describe(codigo, EspecieVeiculoTable, std::to_string(codigo), naoDefinida);
}

std::string DescricaoTipoVeiculo(int codigo)
{
    return describe(codigo, TipoVeiculoTable, std::to_string(codigo), naoDefinido);
}

std::string DescricaoCombustivelVeiculo(std::string_view codigo)
{
    return describe(textToInt(codigo, 0), CombustivelVeiculoTable, codigo, naoDefinido);
}

std::string DescricaoTipoOperacaoVeiculo(TnfeTipoOperacao value)
{
    return EnumeradoToStr(value, TipoOperacaoVeiculoDescricaoTable);
}

std::string DescricaoTipoArma(TnfeTipoArma value)
{
    return EnumeradoToStr(value, TipoArmaDescricaoTable);
}

std::string DescricaoModalidadeFrete(TnfeModalidadeFrete value, TnfeVersaoDF versao)
{
    // The two tables differ only for codes 0 and 1: mfContaEmitente is "0 - REMETENTE" in 4.00 and
    // "0 - EMITENTE" before. The test is for equality, so a version added to the enum takes the
    // older texts until it is named here.
    if (versao == TnfeVersaoDF::ve400)
        return EnumeradoToStr(value, ModalidadeFreteDescricao400Table);
    return EnumeradoToStr(value, ModalidadeFreteDescricaoTable);
}

} // namespace kd::nfe::codes
