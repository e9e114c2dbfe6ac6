/*
 * Converts the tax and import codes of an item between their texts and their enum values. Each
 * function is a single lookup: writing hands a value and a constant table to EnumeradoToStr,
 * reading hands a text, a table and the caller's ok flag to StrToEnumerado. Nothing is kept
 * between calls, so they may come in any order. Apart from the CST of ICMS, opposite functions
 * share one table, and a row added there serves both directions. A caller has to look at ok before
 * using a value it read, since a failed lookup still returns an ordinary enumerator.
 */
#include "nfe/model/codes/itemcodes.h"

namespace kd::nfe::codes {

std::string CSTIcmsToStr(TnfeCSTIcms value)
{
    // Several values share a text here: cst10 and cstPart10 both write "10". The written text
    // alone therefore cannot tell a reader which of them it came from.
    return EnumeradoToStr(value, CSTIcmsToStrTable);
}

TnfeCSTIcms StrToCSTIcms(bool &ok, std::string_view code)
{
    // The caller must add the suffix before reading: "10" gives cst10 and only "10part" gives
    // cstPart10.
    return StrToEnumerado(ok, code, StrToCSTIcmsTable);
}

std::string CSTIcmsToIdGrupo(TnfeCSTIcms value)
{
    // cst45, cstVazio, cstICMSOutraUF and cstICMSSN have no row, so a caller that puts "N" before
    // the result is left with a bare "N" for them.
    return EnumeradoToStr(value, CSTIcmsIdGrupoTable);
}

std::string CSOSNIcmsToGrupo(TnfeCSOSNIcms value)
{
    return EnumeradoToStr(value, CSOSNIcmsGrupoTable);
}

std::string CSOSNIcmsToIdGrupo(TnfeCSOSNIcms value)
{
    // Take this and CSOSNIcmsToGrupo from the same value, as they describe one group: csosn400
    // gives "10d" here and "102" there.
    return EnumeradoToStr(value, CSOSNIcmsIdGrupoTable);
}

std::string OrigemMercadoriaToStr(TnfeOrigemMercadoria value)
{
    return EnumeradoToStr(value, OrigemMercadoriaTable);
}

TnfeOrigemMercadoria StrToOrigemMercadoria(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, OrigemMercadoriaTable);
}

std::string CSOSNIcmsToStr(TnfeCSOSNIcms value)
{
    return EnumeradoToStr(value, CSOSNIcmsTable);
}

TnfeCSOSNIcms StrToCSOSNIcms(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, CSOSNIcmsTable);
}

std::string DeterminacaoBaseIcmsToStr(TnfeDeterminacaoBaseIcms value)
{
    return EnumeradoToStr(value, DeterminacaoBaseIcmsTable);
}

TnfeDeterminacaoBaseIcms StrToDeterminacaoBaseIcms(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, DeterminacaoBaseIcmsTable);
}

std::string DeterminacaoBaseIcmsSTToStr(TnfeDeterminacaoBaseIcmsST value)
{
    return EnumeradoToStr(value, DeterminacaoBaseIcmsSTTable);
}

TnfeDeterminacaoBaseIcmsST StrToDeterminacaoBaseIcmsST(bool &ok, std::string_view code)
{
    // Unlike modBC, this table has no row for the empty text, so an absent code counts as unknown.
    return StrToEnumerado(ok, code, DeterminacaoBaseIcmsSTTable);
}

std::string MotivoDesoneracaoICMSToStr(TnfeMotivoDesoneracaoICMS value)
{
    return EnumeradoToStr(value, MotivoDesoneracaoICMSTable);
}

TnfeMotivoDesoneracaoICMS StrToMotivoDesoneracaoICMS(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, MotivoDesoneracaoICMSTable);
}

std::string CstIpiToStr(TnfeCstIpi value)
{
    return EnumeradoToStr(value, CstIpiTable);
}

TnfeCstIpi StrToCstIpi(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, CstIpiTable);
}

std::string CstPisToStr(TnfeCstPis value)
{
    return EnumeradoToStr(value, CstPisTable);
}

TnfeCstPis StrToCstPis(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, CstPisTable);
}

std::string CstCofinsToStr(TnfeCstCofins value)
{
    return EnumeradoToStr(value, CstCofinsTable);
}

TnfeCstCofins StrToCstCofins(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, CstCofinsTable);
}

std::string ISSQNcSitTribToStr(TnfeISSQNcSitTrib value)
{
    return EnumeradoToStr(value, ISSQNcSitTribTable);
}

TnfeISSQNcSitTrib StrToISSQNcSitTrib(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, ISSQNcSitTribTable);
}

std::string indISSToStr(TnfeindISS value)
{
    return EnumeradoToStr(value, indISSTable);
}

TnfeindISS StrToindISS(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, indISSTable);
}

std::string indIncentivoToStr(TnfeindIncentivo value)
{
    return EnumeradoToStr(value, indIncentivoTable);
}

TnfeindIncentivo StrToindIncentivo(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, indIncentivoTable);
}

std::string RegTribISSQNToStr(TnfeRegTribISSQN value)
{
    return EnumeradoToStr(value, RegTribISSQNTable);
}

TnfeRegTribISSQN StrToRegTribISSQN(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, RegTribISSQNTable);
}

std::string IndicadorTotalToStr(TnfeIndicadorTotal value)
{
    return EnumeradoToStr(value, IndicadorTotalTable);
}

TnfeIndicadorTotal StrToIndicadorTotal(bool &ok, std::string_view code)
{
    // An unknown text comes back as itNaoSomaTotalNFe, the first row, although itSomaTotalNFe is
    // the first enumerator.
    return StrToEnumerado(ok, code, IndicadorTotalTable);
}

std::string IndSomaPISSTToStr(TIndSomaPISST value)
{
    return EnumeradoToStr(value, IndSomaPISSTTable);
}

TIndSomaPISST StrToIndSomaPISST(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, IndSomaPISSTTable);
}

std::string IndSomaCOFINSSTToStr(TIndSomaCOFINSST value)
{
    return EnumeradoToStr(value, IndSomaCOFINSSTTable);
}

TIndSomaCOFINSST StrToIndSomaCOFINSST(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, IndSomaCOFINSSTTable);
}

std::string TipoViaTranspToStr(TnfeTipoViaTransp value)
{
    return EnumeradoToStr(value, TipoViaTranspTable);
}

TnfeTipoViaTransp StrToTipoViaTransp(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, TipoViaTranspTable);
}

std::string TipoIntermedioToStr(TnfeTipoIntermedio value)
{
    return EnumeradoToStr(value, TipoIntermedioTable);
}

TnfeTipoIntermedio StrToTipoIntermedio(bool &ok, std::string_view code)
{
    return StrToEnumerado(ok, code, TipoIntermedioTable);
}

} // namespace kd::nfe::codes
