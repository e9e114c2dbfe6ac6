#pragma once

#include <string>
#include <string_view>

#include "nfe/model/codes/conversion.h"

// Conversions that belong to the NF-e alone: the web services' layouts with their service
// names and request schemas, the schema base names, layout versions as text and as numbers,
// the document models with their file prefixes, the vehicle, arm and freight codes, and the
// display texts the DANFE prints for them. Pure functions over constant tables.
namespace kd::nfe::codes {

// The web service a request goes to.
enum class TLayOut {
    LayNfeRecepcao,
    LayNfeRetRecepcao,
    LayNfeCancelamento,
    LayNfeInutilizacao,
    LayNfeConsulta,
    LayNfeStatusServico,
    LayNfeCadastro,
    LayNFeCCe,
    LayNFeEvento,
    LayNFeEventoAN,
    LayNFeConsNFeDest,
    LayNFeDownloadNFe,
    LayNfeAutorizacao,
    LayNfeRetAutorizacao,
    LayAdministrarCSCNFCe,
    LayDistDFeInt,
    LayNFCeEPEC
};

// The XML schema that validates a document or an event detail.
enum class TSchemaNFe {
    schErro,
    schNfe,
    schcancNFe,
    schInutNFe,
    schEnvCCe,
    schEnvEventoCancNFe,
    schEnvConfRecebto,
    schEnvEPEC,
    schconsReciNFe,
    schconsSitNFe,
    schconsStatServ,
    schconsCad,
    schenvEvento,
    schconsNFeDest,
    schdownloadNFe,
    schretEnviNFe,
    schadmCscNFCe,
    schdistDFeInt,
    scheventoEPEC,
    schCancSubst,
    schPedProrrog1,
    schPedProrrog2,
    schCanPedProrrog1,
    schCanPedProrrog2,
    schManifDestConfirmacao,
    schManifDestCiencia,
    schManifDestDesconhecimento,
    schManifDestOperNaoRealizada,
    schCompEntrega,
    schCancCompEntrega,
    schAtorInteressadoNFe
};

// What the NF-e component is doing; no codes.
enum class TStatusFisNFe {
    stIdle,
    stNFeStatusServico,
    stNFeRecepcao,
    stNFeRetRecepcao,
    stNFeConsulta,
    stNFeCancelamento,
    stNFeInutilizacao,
    stNFeRecibo,
    stNFeCadastro,
    stNFeEmail,
    stNFeCCe,
    stNFeEvento,
    stConsNFeDest,
    stDownloadNFe,
    stAdmCSCNFCe,
    stDistDFeInt,
    stEnvioWebService
};

// Document model: NF-e (55) or NFC-e (65).
enum class TnfeModeloDF { moNFe, moNFCe };

// Layout version of the settings and of each service.
enum class TnfeVersaoDF { ve200, ve300, ve310, ve400 };

// Filter of the recipient's note query.
enum class TnfeIndicadorNFe { inTodas, inSemManifestacaoComCiencia, inSemManifestacaoSemCiencia };

// QR-code version of the settings.
enum class TnfeVersaoQrCode { veqr000, veqr100, veqr200 };

// tpOp of a new vehicle.
enum class TnfeTipoOperacao {
    toVendaConcessionaria,
    toFaturamentoDireto,
    toVendaDireta,
    toOutros
};

// condVeic of a new vehicle.
enum class TnfeCondicaoVeiculo { cvAcabado, cvInacabado, cvSemiAcabado };

// tpArma of an arm.
enum class TnfeTipoArma { taUsoPermitido, taUsoRestrito };

// indEscala of a product.
enum class TnfeIndEscala { ieRelevante, ieNaoRelevante, ieNenhum };

// modFrete of the transport group.
enum class TnfeModalidadeFrete {
    mfContaEmitente,
    mfContaDestinatario,
    mfContaTerceiros,
    mfProprioRemetente,
    mfProprioDestinatario,
    mfSemFrete
};

// Where the DANFE shows the payments; no codes.
enum class TnfeInformacoesDePagamento { eipNunca, eipAdicionais, eipQuadro };

// tpAutorizacao of an event detail.
enum class TAutorizacao { taNaoPermite, taPermite };

// Layouts, services and schemas.

// The service name under which the services table keeps each layout's addresses. Read
// backwards, "RecepcaoEvento" gives the last of its three layouts.
inline constexpr CodeEntry<TLayOut> LayOutServicoTable[] = {
    {"NfeRecepcao", TLayOut::LayNfeRecepcao},
    {"NfeRetRecepcao", TLayOut::LayNfeRetRecepcao},
    {"NfeCancelamento", TLayOut::LayNfeCancelamento},
    {"NfeInutilizacao", TLayOut::LayNfeInutilizacao},
    {"NfeConsultaProtocolo", TLayOut::LayNfeConsulta},
    {"NfeStatusServico", TLayOut::LayNfeStatusServico},
    {"NfeConsultaCadastro", TLayOut::LayNfeCadastro},
    {"RecepcaoEvento", TLayOut::LayNFeCCe},
    {"RecepcaoEvento", TLayOut::LayNFeEvento},
    {"RecepcaoEvento", TLayOut::LayNFeEventoAN},
    {"NfeConsultaDest", TLayOut::LayNFeConsNFeDest},
    {"NfeDownloadNF", TLayOut::LayNFeDownloadNFe},
    {"NfeAutorizacao", TLayOut::LayNfeAutorizacao},
    {"NfeRetAutorizacao", TLayOut::LayNfeRetAutorizacao},
    {"AdministrarCSCNFCe", TLayOut::LayAdministrarCSCNFCe},
    {"NFeDistribuicaoDFe", TLayOut::LayDistDFeInt},
    {"EventoEPEC", TLayOut::LayNFCeEPEC},
};
// The schema of each layout's request; a layout outside the table gives schErro.
inline constexpr MapEntry<TLayOut, TSchemaNFe> LayOutSchemaTable[] = {
    {TLayOut::LayNfeRecepcao, TSchemaNFe::schNfe},
    {TLayOut::LayNfeRetRecepcao, TSchemaNFe::schconsReciNFe},
    {TLayOut::LayNfeCancelamento, TSchemaNFe::schcancNFe},
    {TLayOut::LayNfeInutilizacao, TSchemaNFe::schInutNFe},
    {TLayOut::LayNfeConsulta, TSchemaNFe::schconsSitNFe},
    {TLayOut::LayNfeStatusServico, TSchemaNFe::schconsStatServ},
    {TLayOut::LayNfeCadastro, TSchemaNFe::schconsCad},
    {TLayOut::LayNFeCCe, TSchemaNFe::schenvEvento},
    {TLayOut::LayNFeEvento, TSchemaNFe::schenvEvento},
    {TLayOut::LayNFeEventoAN, TSchemaNFe::schenvEvento},
    {TLayOut::LayNFeConsNFeDest, TSchemaNFe::schconsNFeDest},
    {TLayOut::LayNFeDownloadNFe, TSchemaNFe::schdownloadNFe},
    {TLayOut::LayNfeAutorizacao, TSchemaNFe::schNfe},
    {TLayOut::LayNfeRetAutorizacao, TSchemaNFe::schretEnviNFe},
    {TLayOut::LayAdministrarCSCNFCe, TSchemaNFe::schadmCscNFCe},
    {TLayOut::LayDistDFeInt, TSchemaNFe::schdistDFeInt},
    {TLayOut::LayNFCeEPEC, TSchemaNFe::scheventoEPEC},
};
// The schema's base name: the value's name without its "sch".
inline constexpr CodeEntry<TSchemaNFe> SchemaNFeTable[] = {
    {"Erro", TSchemaNFe::schErro},
    {"Nfe", TSchemaNFe::schNfe},
    {"cancNFe", TSchemaNFe::schcancNFe},
    {"InutNFe", TSchemaNFe::schInutNFe},
    {"EnvCCe", TSchemaNFe::schEnvCCe},
    {"EnvEventoCancNFe", TSchemaNFe::schEnvEventoCancNFe},
    {"EnvConfRecebto", TSchemaNFe::schEnvConfRecebto},
    {"EnvEPEC", TSchemaNFe::schEnvEPEC},
    {"consReciNFe", TSchemaNFe::schconsReciNFe},
    {"consSitNFe", TSchemaNFe::schconsSitNFe},
    {"consStatServ", TSchemaNFe::schconsStatServ},
    {"consCad", TSchemaNFe::schconsCad},
    {"envEvento", TSchemaNFe::schenvEvento},
    {"consNFeDest", TSchemaNFe::schconsNFeDest},
    {"downloadNFe", TSchemaNFe::schdownloadNFe},
    {"retEnviNFe", TSchemaNFe::schretEnviNFe},
    {"admCscNFCe", TSchemaNFe::schadmCscNFCe},
    {"distDFeInt", TSchemaNFe::schdistDFeInt},
    {"eventoEPEC", TSchemaNFe::scheventoEPEC},
    {"CancSubst", TSchemaNFe::schCancSubst},
    {"PedProrrog1", TSchemaNFe::schPedProrrog1},
    {"PedProrrog2", TSchemaNFe::schPedProrrog2},
    {"CanPedProrrog1", TSchemaNFe::schCanPedProrrog1},
    {"CanPedProrrog2", TSchemaNFe::schCanPedProrrog2},
    {"ManifDestConfirmacao", TSchemaNFe::schManifDestConfirmacao},
    {"ManifDestCiencia", TSchemaNFe::schManifDestCiencia},
    {"ManifDestDesconhecimento", TSchemaNFe::schManifDestDesconhecimento},
    {"ManifDestOperNaoRealizada", TSchemaNFe::schManifDestOperNaoRealizada},
    {"CompEntrega", TSchemaNFe::schCompEntrega},
    {"CancCompEntrega", TSchemaNFe::schCancCompEntrega},
    {"AtorInteressadoNFe", TSchemaNFe::schAtorInteressadoNFe},
};
// The prefix of the schema file of an event detail ("e" and the event code).
inline constexpr CodeEntry<TSchemaNFe> SchemaEventoTable[] = {
    {"e110110", TSchemaNFe::schEnvCCe},
    {"e110111", TSchemaNFe::schcancNFe},
    // The schema a voiding event's text is identified by: the same detail file.
    {"e110111", TSchemaNFe::schEnvEventoCancNFe},
    {"e110112", TSchemaNFe::schCancSubst},
    {"e110140", TSchemaNFe::schEnvEPEC},
    {"e111500", TSchemaNFe::schPedProrrog1},
    {"e111501", TSchemaNFe::schPedProrrog2},
    {"e111502", TSchemaNFe::schCanPedProrrog1},
    {"e111503", TSchemaNFe::schCanPedProrrog2},
    {"e210200", TSchemaNFe::schManifDestConfirmacao},
    {"e210210", TSchemaNFe::schManifDestCiencia},
    {"e210220", TSchemaNFe::schManifDestDesconhecimento},
    {"e210240", TSchemaNFe::schManifDestOperNaoRealizada},
    {"e110130", TSchemaNFe::schCompEntrega},
    {"e110131", TSchemaNFe::schCancCompEntrega},
    {"e110150", TSchemaNFe::schAtorInteressadoNFe},
};
std::string LayOutToServico(TLayOut value);
TLayOut ServicoToLayOut(bool &ok, std::string_view servico);
TSchemaNFe LayOutToSchema(TLayOut value);
std::string SchemaNFeToStr(TSchemaNFe value);
// Empty for a schema that is not an event detail's.
std::string TpEventoToSchemaEvento(TSchemaNFe value);

// Document codes.
inline constexpr CodeEntry<TnfeModeloDF> ModeloDFTable[] = {
    {"55", TnfeModeloDF::moNFe},
    {"65", TnfeModeloDF::moNFCe},
};
std::string ModeloDFToStr(TnfeModeloDF value);
TnfeModeloDF StrToModeloDF(bool &ok, std::string_view code);
// "NFCe" or "NFe": the start of file names, folder names and the services table's sections.
std::string ModeloDFToPrefixo(TnfeModeloDF value);

inline constexpr CodeEntry<TnfeIndicadorNFe> IndicadorNFeTable[] = {
    {"0", TnfeIndicadorNFe::inTodas},
    {"1", TnfeIndicadorNFe::inSemManifestacaoComCiencia},
    {"2", TnfeIndicadorNFe::inSemManifestacaoSemCiencia},
};
TnfeIndicadorNFe StrToIndicadorNFe(bool &ok, std::string_view code);

inline constexpr CodeEntry<TnfeVersaoQrCode> VersaoQrCodeTable[] = {
    {"0", TnfeVersaoQrCode::veqr000},
    {"1", TnfeVersaoQrCode::veqr100},
    {"2", TnfeVersaoQrCode::veqr200},
};
std::string VersaoQrCodeToStr(TnfeVersaoQrCode value);
// 1, 2, or 0 for veqr000.
double VersaoQrCodeToDbl(TnfeVersaoQrCode value);

inline constexpr CodeEntry<TnfeTipoOperacao> TipoOperacaoTable[] = {
    {"1", TnfeTipoOperacao::toVendaConcessionaria},
    {"2", TnfeTipoOperacao::toFaturamentoDireto},
    {"3", TnfeTipoOperacao::toVendaDireta},
    {"0", TnfeTipoOperacao::toOutros},
};
std::string TipoOperacaoToStr(TnfeTipoOperacao value);
TnfeTipoOperacao StrToTipoOperacao(bool &ok, std::string_view code);

inline constexpr CodeEntry<TnfeCondicaoVeiculo> CondicaoVeiculoTable[] = {
    {"1", TnfeCondicaoVeiculo::cvAcabado},
    {"2", TnfeCondicaoVeiculo::cvInacabado},
    {"3", TnfeCondicaoVeiculo::cvSemiAcabado},
};
std::string CondicaoVeiculoToStr(TnfeCondicaoVeiculo value);
TnfeCondicaoVeiculo StrToCondicaoVeiculo(bool &ok, std::string_view code);

inline constexpr CodeEntry<TnfeTipoArma> TipoArmaTable[] = {
    {"0", TnfeTipoArma::taUsoPermitido},
    {"1", TnfeTipoArma::taUsoRestrito},
};
std::string TipoArmaToStr(TnfeTipoArma value);
TnfeTipoArma StrToTipoArma(bool &ok, std::string_view code);

inline constexpr CodeEntry<TnfeIndEscala> IndEscalaTable[] = {
    {"S", TnfeIndEscala::ieRelevante},
    {"N", TnfeIndEscala::ieNaoRelevante},
    {"", TnfeIndEscala::ieNenhum},
};
std::string IndEscalaToStr(TnfeIndEscala value);
TnfeIndEscala StrToIndEscala(bool &ok, std::string_view code);

inline constexpr CodeEntry<TnfeModalidadeFrete> ModalidadeFreteTable[] = {
    {"0", TnfeModalidadeFrete::mfContaEmitente},
    {"1", TnfeModalidadeFrete::mfContaDestinatario},
    {"2", TnfeModalidadeFrete::mfContaTerceiros},
    {"3", TnfeModalidadeFrete::mfProprioRemetente},
    {"4", TnfeModalidadeFrete::mfProprioDestinatario},
    {"9", TnfeModalidadeFrete::mfSemFrete},
};
std::string ModalidadeFreteToStr(TnfeModalidadeFrete value);
TnfeModalidadeFrete StrToModalidadeFrete(bool &ok, std::string_view code);

inline constexpr CodeEntry<TAutorizacao> AutorizacaoTable[] = {
    {"0", TAutorizacao::taNaoPermite},
    {"1", TAutorizacao::taPermite},
};
std::string AutorizacaoToStr(TAutorizacao value);
TAutorizacao StrToAutorizacao(bool &ok, std::string_view code);

// Versions.
inline constexpr CodeEntry<TnfeVersaoDF> VersaoDFTable[] = {
    {"2.00", TnfeVersaoDF::ve200},
    {"3.00", TnfeVersaoDF::ve300},
    {"3.10", TnfeVersaoDF::ve310},
    {"4.00", TnfeVersaoDF::ve400},
};
inline constexpr MapEntry<TnfeVersaoDF, double> VersaoDFNumeroTable[] = {
    {TnfeVersaoDF::ve200, 2.00},
    {TnfeVersaoDF::ve300, 3.00},
    {TnfeVersaoDF::ve310, 3.10},
    {TnfeVersaoDF::ve400, 4.00},
};
std::string VersaoDFToStr(TnfeVersaoDF value);
double VersaoDFToDbl(TnfeVersaoDF value);
// By ranges: below 3.0 ve200, below 3.1 ve300, below 4.0 ve310, else ve400. Only a value that
// is no number gives ve310 with ok false.
TnfeVersaoDF DblToVersaoDF(bool &ok, double versao);

// Display texts of the DANFE: the code and a label in capitals. A code outside a table of
// numbers gives the code followed directly by "NÃO DEFINIDO" or "NÃO DEFINIDA".
inline constexpr MapEntry<int, std::string_view> RestricaoVeiculoTable[] = {
    {0, "0-NÃO HÁ"},
    {1, "1-ALIENAÇÃO FIDUCIÁRIA"},
    {2, "2-RESERVA DE DOMICÍLIO"},
    {3, "3-RESERVA DE DOMÍNIO"},
    {4, "4-PENHOR DE VEÍCULOS"},
    {9, "9-OUTRAS"},
};
inline constexpr MapEntry<int, std::string_view> CorVeiculoTable[] = {
    {1, "01-AMARELO"}, {2, "02-AZUL"},    {3, "03-BEGE"},      {4, "04-BRANCA"},
    {5, "05-CINZA"},   {6, "06-DOURADA"}, {7, "07-GRENÁ"},     {8, "08-LARANJA"},
    {9, "09-MARROM"},  {10, "10-PRATA"},  {11, "11-PRETA"},    {12, "12-ROSA"},
    {13, "13-ROXA"},   {14, "14-VERDE"},  {15, "15-VERMELHA"}, {16, "16-FANTASIA"},
};
inline constexpr MapEntry<int, std::string_view> EspecieVeiculoTable[] = {
    {1, "01-PASSAGEIRO"}, {2, "02-CARGA"},    {3, "03-MISTO"},   {4, "04-CORRIDA"},
    {5, "05-TRAÇÃO"},     {6, "06-ESPECIAL"}, {7, "07-COLEÇÃO"},
};
inline constexpr MapEntry<int, std::string_view> TipoVeiculoTable[] = {
    {1, "01-BICICLETA"},
    {2, "02-CICLOMOTOR"},
    {3, "03-MOTONETA"},
    {4, "04-MOTOCICLETA"},
    {5, "05-TRICICLO"},
    {6, "06-AUTOMÓVEL"},
    {7, "07-MICROONIBUS"},
    {8, "08-ONIBUS"},
    {9, "09-BONDE"},
    {10, "10-REBOQUE"},
    {11, "11-SEMI-REBOQUE"},
    {12, "12-CHARRETE"},
    {13, "13-CAMIONETA"},
    {14, "14-CAMINHÃO"},
    {15, "15-CARROÇA"},
    {16, "16-CARRO DE MÃO"},
    {17, "17-CAMINHÃO TRATOR"},
    {18, "18-TRATOR DE RODAS"},
    {19, "19-TRATOR DE ESTEIRAS"},
    {20, "20-TRATOR MISTO"},
    {21, "21-QUADRICICLO"},
    {22, "22-CHASSI/PLATAFORMA"},
    {23, "23-CAMINHONETE"},
    {24, "24-SIDE-CAR"},
    {25, "25-UTILITÁRIO"},
    {26, "26-MOTOR-CASA"},
};
inline constexpr MapEntry<int, std::string_view> CombustivelVeiculoTable[] = {
    {1, "01-ÁLCOOL"},
    {2, "02-GASOLINA"},
    {3, "03-DIESEL"},
    {4, "04-GASOGÊNIO"},
    {5, "05-GÁS METANO"},
    {6, "06-ELETRICO/F INTERNA"},
    {7, "07-ELETRICO/F EXTERNA"},
    {8, "08-GASOLINA/GNC"},
    {9, "09-ÁLCOOL/GNC"},
    {10, "10-DIESEL / GNC"},
    {11, "11-VIDE CAMPO OBSERVAÇÃO"},
    {12, "12-ÁLCOOL/GNV"},
    {13, "13-GASOLINA/GNV"},
    {14, "14-DIESEL/GNV"},
    {15, "15-GÁS NATURAL VEICULAR"},
    {16, "16-ÁLCOOL/GASOLINA"},
    {17, "17-GASOLINA/ÁLCOOL/GNV"},
    {18, "18-GASOLINA/ELÉTRICO"},
};
inline constexpr CodeEntry<TnfeCondicaoVeiculo> CondicaoVeiculoDescricaoTable[] = {
    {"1-ACABADO", TnfeCondicaoVeiculo::cvAcabado},
    {"2-INACABADO", TnfeCondicaoVeiculo::cvInacabado},
    {"3-SEMI-ACABADO", TnfeCondicaoVeiculo::cvSemiAcabado},
};
inline constexpr CodeEntry<TnfeTipoOperacao> TipoOperacaoVeiculoDescricaoTable[] = {
    {"1-VENDA CONCESSIONÁRIA", TnfeTipoOperacao::toVendaConcessionaria},
    {"2-FAT. DIRETO CONS. FINAL", TnfeTipoOperacao::toFaturamentoDireto},
    {"3-VENDA DIRETA", TnfeTipoOperacao::toVendaDireta},
    {"0-OUTROS", TnfeTipoOperacao::toOutros},
};
inline constexpr CodeEntry<TnfeTipoArma> TipoArmaDescricaoTable[] = {
    {"0-USO PERMITIDO", TnfeTipoArma::taUsoPermitido},
    {"1-USO RESTRITO", TnfeTipoArma::taUsoRestrito},
};
// Freight texts of the layouts before 4.00, then of 4.00.
inline constexpr CodeEntry<TnfeModalidadeFrete> ModalidadeFreteDescricaoTable[] = {
    {"0 - EMITENTE", TnfeModalidadeFrete::mfContaEmitente},
    {"1 - DEST/REM", TnfeModalidadeFrete::mfContaDestinatario},
    {"2 - TERCEIROS", TnfeModalidadeFrete::mfContaTerceiros},
    {"3 - PROP/REMT", TnfeModalidadeFrete::mfProprioRemetente},
    {"4 - PROP/DEST", TnfeModalidadeFrete::mfProprioDestinatario},
    {"9 - SEM FRETE", TnfeModalidadeFrete::mfSemFrete},
};
inline constexpr CodeEntry<TnfeModalidadeFrete> ModalidadeFreteDescricao400Table[] = {
    {"0 - REMETENTE", TnfeModalidadeFrete::mfContaEmitente},
    {"1 - DESTINATARIO", TnfeModalidadeFrete::mfContaDestinatario},
    {"2 - TERCEIROS", TnfeModalidadeFrete::mfContaTerceiros},
    {"3 - PROP/REMT", TnfeModalidadeFrete::mfProprioRemetente},
    {"4 - PROP/DEST", TnfeModalidadeFrete::mfProprioDestinatario},
    {"9 - SEM FRETE", TnfeModalidadeFrete::mfSemFrete},
};
std::string DescricaoRestricaoVeiculo(int codigo);
// The colour and fuel codes are texts read as integers (0 when they are none); an unknown
// one is repeated as it came.
std::string DescricaoCorVeiculo(std::string_view codigo);
std::string DescricaoCondicaoVeiculo(TnfeCondicaoVeiculo value);
// "R" or "N", compared exactly; anything else "NÃO DEFINIDA".
inline constexpr MapEntry<std::string_view, std::string_view> VINVeiculoTable[] = {
    {"R", "R-REMARCADO"},
    {"N", "N-NORMAL"},
};
std::string DescricaoVINVeiculo(std::string_view codigo);
std::string DescricaoEspecieVeiculo(int codigo);
std::string DescricaoTipoVeiculo(int codigo);
std::string DescricaoCombustivelVeiculo(std::string_view codigo);
std::string DescricaoTipoOperacaoVeiculo(TnfeTipoOperacao value);
std::string DescricaoTipoArma(TnfeTipoArma value);
std::string DescricaoModalidadeFrete(TnfeModalidadeFrete value, TnfeVersaoDF versao);

} // namespace kd::nfe::codes
