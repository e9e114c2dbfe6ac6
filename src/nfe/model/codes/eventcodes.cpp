/*
 * Converts event, author, operation and distribution codes. Writing an event code needs only the
 * value, but reading one is handed to the converter registered for the document kind, so
 * registration must come before the first read. The remaining conversions search fixed tables.
 */
#include "nfe/model/codes/eventcodes.h"

#include <vector>

namespace kd::nfe::codes {

namespace {

// Built on first use, so no static initialisation order is relied upon.
std::vector<TStrToTpEventoDFe> &registry()
{
    static std::vector<TStrToTpEventoDFe> list;
    return list;
}

} // namespace

// The value's ordinal is the index into the list; teEncerramento and teCancSubst both give
// "110112".
std::string TpEventoToStr(TnfeTpEvento value)
{
    return EnumeradoIndexadoToStr(value, TpEventoCodigos);
}

std::string TpEventoToNome(TnfeTpEvento value)
{
    return EnumeradoToStr(value, TpEventoNomeTable);
}

void RegistrarStrToTpEventoDFe(TStrToTpEvento converter, std::string_view nomeDFe)
{
    // Lookup capitalises its argument too, so "NFe" and "nfe" name the same kind.
    std::string nome = upperAscii(nomeDFe);
    for (const TStrToTpEventoDFe &entry : registry()) {
        if (entry.NomeDFe == nome)
            return;
    }
    registry().push_back({converter, std::move(nome)});
}

TnfeTpEvento StrToTpEventoDFe(bool &ok, std::string_view code, std::string_view nomeDFe)
{
    // Set before the search because no converter may run, and then nothing else would write it.
    ok = false;
    TnfeTpEvento result = TnfeTpEvento::teNaoMapeado;
    const std::string nome = upperAscii(nomeDFe);
    for (const TStrToTpEventoDFe &entry : registry()) {
        if (entry.NomeDFe == nome && entry.StrToTpEventoMethod)
            result = entry.StrToTpEventoMethod(ok, code);
    }
    return result;
}

std::string TipoAutorToStr(TnfeTipoAutor value)
{
    return EnumeradoToStr(value, TipoAutorTable);
}

TnfeTipoAutor StrToTipoAutor(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, TipoAutorTable);
}

std::string IndOperacaoToStr(TnfeIndOperacao value)
{
    return EnumeradoToStr(value, IndOperacaoTable);
}

TnfeIndOperacao StrToIndOperacao(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, IndOperacaoTable);
}

TnfeIndicadorEmissor StrToIndicadorEmissor(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, IndicadorEmissorTable);
}

TSituacaoDFe StrToSituacaoDFe(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, SituacaoDFeTable);
}

// The leading zero is part of the code: "1" gives mdRodoviario with ok false.
TpcteModal StrToModalCTe(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, ModalCTeTable);
}

TSchemaDFe StrToSchemaDFe(std::string_view schema)
{
    // Without an underscore find returns npos and the whole text is kept. An empty schema becomes
    // "sch", which matches no row and raises the error.
    std::string nome(schema.substr(0, schema.find('_')));
    if (!nome.starts_with("sch"))
        nome.insert(0, "sch");
    bool ok = false;
    const TSchemaDFe result = StrToEnumerado(ok, nome, SchemaDFeTable);
    if (!ok)
        throw ConversionError("\"" + nome + "\" não é um valor TSchemaDFe válido.");
    return result;
}

} // namespace kd::nfe::codes
