#pragma once

#include <iterator>
#include <string>
#include <string_view>

#include "nfe/model/codes/conversion.h"

// Codes of the document's identification, parties and references, the table of the states,
// and the option enumerations of the writer and the DANFE, which have no code. Every
// enumeration's values are numbered from 0 in the order listed (a new document holds the
// first value); each table keeps the layout's order, which decides the fallback of an unknown
// code (the first row) and which of two rows wins (the last).
namespace kd::nfe::codes {

// The states in the order the NF-e lists them, with their IBGE codes (parallel arrays).
inline constexpr std::string_view DFeUF[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                             "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                             "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
inline constexpr int DFeUFCodigo[] = {12, 27, 16, 13, 29, 23, 53, 32, 52, 21, 51, 50, 31, 15,
                                      25, 41, 26, 22, 33, 24, 43, 11, 14, 42, 35, 28, 17};
static_assert(std::size(DFeUF) == std::size(DFeUFCodigo));

// The abbreviation of a numeric state code; empty for a code no state has.
std::string CUFtoUF(int codigo);

// indPag
enum class TnfeIndicadorPagamento { ipVista, ipPrazo, ipOutras, ipNenhum };
inline constexpr CodeEntry<TnfeIndicadorPagamento> IndicadorPagamentoTable[] = {
    {"0", TnfeIndicadorPagamento::ipVista},
    {"1", TnfeIndicadorPagamento::ipPrazo},
    {"2", TnfeIndicadorPagamento::ipOutras},
    {"", TnfeIndicadorPagamento::ipNenhum},
};
std::string IndicadorPagamentoToStr(TnfeIndicadorPagamento value);
TnfeIndicadorPagamento StrToIndicadorPagamento(bool &ok, std::string_view code);

// tpImp
enum class TnfeTipoImpressao {
    tiSemGeracao,
    tiRetrato,
    tiPaisagem,
    tiSimplificado,
    tiNFCe,
    tiMsgEletronica
};
inline constexpr CodeEntry<TnfeTipoImpressao> TipoImpressaoTable[] = {
    {"0", TnfeTipoImpressao::tiSemGeracao}, {"1", TnfeTipoImpressao::tiRetrato},
    {"2", TnfeTipoImpressao::tiPaisagem},   {"3", TnfeTipoImpressao::tiSimplificado},
    {"4", TnfeTipoImpressao::tiNFCe},       {"5", TnfeTipoImpressao::tiMsgEletronica},
};
std::string TipoImpressaoToStr(TnfeTipoImpressao value);
TnfeTipoImpressao StrToTipoImpressao(bool &ok, std::string_view code);

// tpEmis
enum class TnfeTipoEmissao {
    teNormal,
    teContingencia,
    teSCAN,
    teDPEC,
    teFSDA,
    teSVCAN,
    teSVCRS,
    teSVCSP,
    teOffLine
};
inline constexpr CodeEntry<TnfeTipoEmissao> TipoEmissaoTable[] = {
    {"1", TnfeTipoEmissao::teNormal},  {"2", TnfeTipoEmissao::teContingencia},
    {"3", TnfeTipoEmissao::teSCAN},    {"4", TnfeTipoEmissao::teDPEC},
    {"5", TnfeTipoEmissao::teFSDA},    {"6", TnfeTipoEmissao::teSVCAN},
    {"7", TnfeTipoEmissao::teSVCRS},   {"8", TnfeTipoEmissao::teSVCSP},
    {"9", TnfeTipoEmissao::teOffLine},
};
std::string TipoEmissaoToStr(TnfeTipoEmissao value);
TnfeTipoEmissao StrToTipoEmissao(bool &ok, std::string_view code);

// tpAmb
enum class TnfeTipoAmbiente { taProducao, taHomologacao };
inline constexpr CodeEntry<TnfeTipoAmbiente> TipoAmbienteTable[] = {
    {"1", TnfeTipoAmbiente::taProducao},
    {"2", TnfeTipoAmbiente::taHomologacao},
};
std::string TipoAmbienteToStr(TnfeTipoAmbiente value);
TnfeTipoAmbiente StrToTipoAmbiente(bool &ok, std::string_view code);

// procEmi
enum class TnfeProcessoEmissao {
    peAplicativoContribuinte,
    peAvulsaFisco,
    peAvulsaContribuinte,
    peContribuinteAplicativoFisco
};
inline constexpr CodeEntry<TnfeProcessoEmissao> ProcessoEmissaoTable[] = {
    {"0", TnfeProcessoEmissao::peAplicativoContribuinte},
    {"1", TnfeProcessoEmissao::peAvulsaFisco},
    {"2", TnfeProcessoEmissao::peAvulsaContribuinte},
    {"3", TnfeProcessoEmissao::peContribuinteAplicativoFisco},
};
std::string ProcessoEmissaoToStr(TnfeProcessoEmissao value);
TnfeProcessoEmissao StrToProcessoEmissao(bool &ok, std::string_view code);

// tpNF
enum class TnfeTipoNFe { tnEntrada, tnSaida };
inline constexpr CodeEntry<TnfeTipoNFe> TipoNFeTable[] = {
    {"0", TnfeTipoNFe::tnEntrada},
    {"1", TnfeTipoNFe::tnSaida},
};
std::string TipoNFeToStr(TnfeTipoNFe value);
TnfeTipoNFe StrToTipoNFe(bool &ok, std::string_view code);

// idDest
enum class TnfeDestinoOperacao { doInterna, doInterestadual, doExterior };
inline constexpr CodeEntry<TnfeDestinoOperacao> DestinoOperacaoTable[] = {
    {"1", TnfeDestinoOperacao::doInterna},
    {"2", TnfeDestinoOperacao::doInterestadual},
    {"3", TnfeDestinoOperacao::doExterior},
};
std::string DestinoOperacaoToStr(TnfeDestinoOperacao value);
TnfeDestinoOperacao StrToDestinoOperacao(bool &ok, std::string_view code);

// indFinal
enum class TnfeConsumidorFinal { cfNao, cfConsumidorFinal };
inline constexpr CodeEntry<TnfeConsumidorFinal> ConsumidorFinalTable[] = {
    {"0", TnfeConsumidorFinal::cfNao},
    {"1", TnfeConsumidorFinal::cfConsumidorFinal},
};
std::string ConsumidorFinalToStr(TnfeConsumidorFinal value);
TnfeConsumidorFinal StrToConsumidorFinal(bool &ok, std::string_view code);

// indPres
enum class TnfePresencaComprador {
    pcNao,
    pcPresencial,
    pcInternet,
    pcTeleatendimento,
    pcEntregaDomicilio,
    pcPresencialForaEstabelecimento,
    pcOutros
};
inline constexpr CodeEntry<TnfePresencaComprador> PresencaCompradorTable[] = {
    {"0", TnfePresencaComprador::pcNao},
    {"1", TnfePresencaComprador::pcPresencial},
    {"2", TnfePresencaComprador::pcInternet},
    {"3", TnfePresencaComprador::pcTeleatendimento},
    {"4", TnfePresencaComprador::pcEntregaDomicilio},
    {"5", TnfePresencaComprador::pcPresencialForaEstabelecimento},
    {"9", TnfePresencaComprador::pcOutros},
};
std::string PresencaCompradorToStr(TnfePresencaComprador value);
TnfePresencaComprador StrToPresencaComprador(bool &ok, std::string_view code);

// CRT
enum class TnfeCRT { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal };
inline constexpr CodeEntry<TnfeCRT> CRTTable[] = {
    {"", TnfeCRT::crtRegimeNormal},
    {"1", TnfeCRT::crtSimplesNacional},
    {"2", TnfeCRT::crtSimplesExcessoReceita},
    {"3", TnfeCRT::crtRegimeNormal},
};
std::string CRTToStr(TnfeCRT value);
TnfeCRT StrToCRT(bool &ok, std::string_view code);

// indIEDest
enum class TnfeindIEDest { inContribuinte, inIsento, inNaoContribuinte };
inline constexpr CodeEntry<TnfeindIEDest> indIEDestTable[] = {
    {"1", TnfeindIEDest::inContribuinte},
    {"2", TnfeindIEDest::inIsento},
    {"9", TnfeindIEDest::inNaoContribuinte},
};
std::string indIEDestToStr(TnfeindIEDest value);
TnfeindIEDest StrToindIEDest(bool &ok, std::string_view code);

// mod of refECF
enum class TnfeECFModRef { ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D };
inline constexpr CodeEntry<TnfeECFModRef> ECFModRefTable[] = {
    {"", TnfeECFModRef::ECFModRefVazio},
    {"2B", TnfeECFModRef::ECFModRef2B},
    {"2C", TnfeECFModRef::ECFModRef2C},
    {"2D", TnfeECFModRef::ECFModRef2D},
};
std::string ECFModRefToStr(TnfeECFModRef value);
TnfeECFModRef StrToECFModRef(bool &ok, std::string_view code);

// finNFe
enum class TnfeFinalidadeNFe { fnNormal, fnComplementar, fnAjuste, fnDevolucao };
inline constexpr CodeEntry<TnfeFinalidadeNFe> FinalidadeNFeTable[] = {
    {"1", TnfeFinalidadeNFe::fnNormal},
    {"2", TnfeFinalidadeNFe::fnComplementar},
    {"3", TnfeFinalidadeNFe::fnAjuste},
    {"4", TnfeFinalidadeNFe::fnDevolucao},
};
std::string FinalidadeNFeToStr(TnfeFinalidadeNFe value);
TnfeFinalidadeNFe StrToFinalidadeNFe(bool &ok, std::string_view code);

// indIntermed
enum class TindIntermed { iiSemOperacao, iiOperacaoSemIntermediador, iiOperacaoComIntermediador };
inline constexpr CodeEntry<TindIntermed> IndIntermedTable[] = {
    {"", TindIntermed::iiSemOperacao},
    {"0", TindIntermed::iiOperacaoSemIntermediador},
    {"1", TindIntermed::iiOperacaoComIntermediador},
};
std::string IndIntermedToStr(TindIntermed value);
TindIntermed StrToIndIntermed(bool &ok, std::string_view code);

// indProc of procRef
enum class TnfeIndicadorProcesso {
    ipSEFAZ,
    ipJusticaFederal,
    ipJusticaEstadual,
    ipSecexRFB,
    ipOutros
};
inline constexpr CodeEntry<TnfeIndicadorProcesso> IndicadorProcessoTable[] = {
    {"0", TnfeIndicadorProcesso::ipSEFAZ},
    {"1", TnfeIndicadorProcesso::ipJusticaFederal},
    {"2", TnfeIndicadorProcesso::ipJusticaEstadual},
    {"3", TnfeIndicadorProcesso::ipSecexRFB},
    {"9", TnfeIndicadorProcesso::ipOutros},
};
std::string IndicadorProcessoToStr(TnfeIndicadorProcesso value);
TnfeIndicadorProcesso StrToIndicadorProcesso(bool &ok, std::string_view code);

// How the DANFE names the origin of a referenced process.
inline constexpr CodeEntry<TnfeIndicadorProcesso> IndicadorProcessoDescricaoTable[] = {
    {"SEFAZ", TnfeIndicadorProcesso::ipSEFAZ},
    {"JUSTIÇA FEDERAL", TnfeIndicadorProcesso::ipJusticaFederal},
    {"JUSTIÇA ESTADUAL", TnfeIndicadorProcesso::ipJusticaEstadual},
    {"SECEX / RFB", TnfeIndicadorProcesso::ipSecexRFB},
    {"OUTROS", TnfeIndicadorProcesso::ipOutros},
};
std::string IndicadorProcessoToDescricao(TnfeIndicadorProcesso value);

// Enumerations without codes: options and parameters of the field writer and reader, the
// NF-e writer and the DANFE.

// The type of a field, which fixes its text form.
enum class TnfeTipoCampo {
    tcStr,
    tcInt,
    tcDat,
    tcDatHor,
    tcEsp,
    tcDe2,
    tcDe3,
    tcDe4,
    tcDe5,
    tcDe6,
    tcDe7,
    tcDe8,
    tcDe10,
    tcHor,
    tcDatCFe,
    tcHorCFe,
    tcDatVcto,
    tcDatHorCFe,
    tcBoolStr,
    tcStrOrig,
    tcNumStr,
    tcInt64
};
// Which text the field writer saves to a file.
enum class TnfeFormatoGravacao { fgXML, fgTXT };
// When the NF-e writer writes the signature element.
enum class TnfeTagAssinatura { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };
// When a tag is forced against rejection 938.
enum class TForcarGeracaoTag { fgtNunca, fgtSomenteProducao, fgtSomenteHomologacao, fgtSempre };
// How the report base takes its decimals setting.
enum class TDetFormato { tdetInteger, tdetMascara };
// DANFE options.
enum class TnfePercentualTributos { ptValorProdutos, ptValorNF, ptPersonalizado };
enum class TPosRecibo { prCabecalho, prRodape, prEsquerda };
enum class TPosReciboLayout { prlPadrao, prlBarra };
enum class TnfeImprimeDescAcrescItem { idaiSempre, idaiNunca, idaiComValor };
enum class TImprimirUnidQtdeValor { iuComercial, iuTributavel, iuComercialETributavel };

} // namespace kd::nfe::codes
