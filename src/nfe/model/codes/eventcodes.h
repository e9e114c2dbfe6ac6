#pragma once

#include <iterator>
#include <string>
#include <string_view>

#include "nfe/model/codes/conversion.h"

// Event types of the electronic fiscal documents with their six-digit codes and names, the
// registry through which each document kind supplies its own code-to-event conversion, and
// the codes of event authors, of the NFC-e security-code operation and of distributed
// documents.
namespace kd::nfe::codes {

// tpEvento. Six codes belong to two values each, so a code alone does not give the value:
// the document kind's registered converter decides.
enum class TnfeTpEvento {
    teNaoMapeado,
    teCCe,
    teCancelamento,
    teManifDestConfirmacao,
    teManifDestCiencia,
    teManifDestDesconhecimento,
    teManifDestOperNaoRealizada,
    teEncerramento,
    teEPEC,
    teInclusaoCondutor,
    teMultiModal,
    teRegistroPassagem,
    teRegistroPassagemBRId,
    teEPECNFe,
    teRegistroCTe,
    teRegistroPassagemNFeCancelado,
    teRegistroPassagemNFeRFID,
    teCTeCancelado,
    teMDFeCancelado,
    teVistoriaSuframa,
    tePedProrrog1,
    tePedProrrog2,
    teCanPedProrrog1,
    teCanPedProrrog2,
    teEventoFiscoPP1,
    teEventoFiscoPP2,
    teEventoFiscoCPP1,
    teEventoFiscoCPP2,
    teRegistroPassagemNFe,
    teConfInternalizacao,
    teCTeAutorizado,
    teMDFeAutorizado,
    tePrestDesacordo,
    teGTV,
    teMDFeAutorizado2,
    teNaoEmbarque,
    teMDFeCancelado2,
    teMDFeAutorizadoComCTe,
    teRegPasNfeProMDFe,
    teRegPasNfeProMDFeCte,
    teRegPasAutMDFeComCte,
    teCancelamentoMDFeAutComCTe,
    teAverbacaoExportacao,
    teAutCteComplementar,
    teCancCteComplementar,
    teCTeSubstituicao,
    teCTeAnulacao,
    teLiberacaoEPEC,
    teLiberacaoPrazoCanc,
    teAutorizadoRedespacho,
    teautorizadoRedespIntermed,
    teAutorizadoSubcontratacao,
    teautorizadoServMultimodal,
    teCancSubst,
    teAlteracaoPoltrona,
    teComprEntrega,
    teCancComprEntrega,
    teInclusaoDFe,
    teAutorizadoSubstituicao,
    teAutorizadoAjuste,
    teLiberacaoPrazoCancelado,
    tePagamentoOperacao,
    teExcessoBagagem,
    teEncerramentoFisco,
    teComprEntregaNFe,
    teCancComprEntregaNFe,
    teAtorInteressadoNFe,
    teComprEntregaCTe,
    teCancComprEntregaCTe
};
// One code per value, in ordinal order.
inline constexpr std::string_view TpEventoCodigos[] = {
    "-99999", // teNaoMapeado
    "110110", // teCCe
    "110111", // teCancelamento
    "210200", // teManifDestConfirmacao
    "210210", // teManifDestCiencia
    "210220", // teManifDestDesconhecimento
    "210240", // teManifDestOperNaoRealizada
    "110112", // teEncerramento
    "110113", // teEPEC
    "110114", // teInclusaoCondutor
    "110160", // teMultiModal
    "310620", // teRegistroPassagem
    "510620", // teRegistroPassagemBRId
    "110140", // teEPECNFe
    "610600", // teRegistroCTe
    "610501", // teRegistroPassagemNFeCancelado
    "610550", // teRegistroPassagemNFeRFID
    "610601", // teCTeCancelado
    "610611", // teMDFeCancelado
    "990900", // teVistoriaSuframa
    "111500", // tePedProrrog1
    "111501", // tePedProrrog2
    "111502", // teCanPedProrrog1
    "111503", // teCanPedProrrog2
    "411500", // teEventoFiscoPP1
    "411501", // teEventoFiscoPP2
    "411502", // teEventoFiscoCPP1
    "411503", // teEventoFiscoCPP2
    "610500", // teRegistroPassagemNFe
    "990910", // teConfInternalizacao
    "000000", // teCTeAutorizado
    "610610", // teMDFeAutorizado
    "610110", // tePrestDesacordo
    "110170", // teGTV
    "310610", // teMDFeAutorizado2
    "110115", // teNaoEmbarque
    "310611", // teMDFeCancelado2
    "610614", // teMDFeAutorizadoComCTe
    "610510", // teRegPasNfeProMDFe
    "610514", // teRegPasNfeProMDFeCte
    "610554", // teRegPasAutMDFeComCte
    "610615", // teCancelamentoMDFeAutComCTe
    "790700", // teAverbacaoExportacao
    "240130", // teAutCteComplementar
    "240131", // teCancCteComplementar
    "240140", // teCTeSubstituicao
    "240150", // teCTeAnulacao
    "240160", // teLiberacaoEPEC
    "240170", // teLiberacaoPrazoCanc
    "440130", // teAutorizadoRedespacho
    "440140", // teautorizadoRedespIntermed
    "440150", // teAutorizadoSubcontratacao
    "440160", // teautorizadoServMultimodal
    "110112", // teCancSubst
    "110116", // teAlteracaoPoltrona
    "110180", // teComprEntrega
    "110181", // teCancComprEntrega
    "110115", // teInclusaoDFe
    "240140", // teAutorizadoSubstituicao
    "240150", // teAutorizadoAjuste
    "240170", // teLiberacaoPrazoCancelado
    "110116", // tePagamentoOperacao
    "110117", // teExcessoBagagem
    "310112", // teEncerramentoFisco
    "110130", // teComprEntregaNFe
    "110131", // teCancComprEntregaNFe
    "110150", // teAtorInteressadoNFe
    "610130", // teComprEntregaCTe
    "610131", // teCancComprEntregaCTe
};
static_assert(std::size(TpEventoCodigos)
              == static_cast<std::size_t>(TnfeTpEvento::teCancComprEntregaCTe) + 1);
// The names used for the folders of saved events; ordinals 55 to 61 have none.
inline constexpr CodeEntry<TnfeTpEvento> TpEventoNomeTable[] = {
    {"NaoMapeado", TnfeTpEvento::teNaoMapeado},
    {"CCe", TnfeTpEvento::teCCe},
    {"Cancelamento", TnfeTpEvento::teCancelamento},
    {"ManifDestConfirmacao", TnfeTpEvento::teManifDestConfirmacao},
    {"ManifDestCiencia", TnfeTpEvento::teManifDestCiencia},
    {"ManifDestDesconhecimento", TnfeTpEvento::teManifDestDesconhecimento},
    {"ManifDestOperNaoRealizada", TnfeTpEvento::teManifDestOperNaoRealizada},
    {"Encerramento", TnfeTpEvento::teEncerramento},
    {"EPEC", TnfeTpEvento::teEPEC},
    {"InclusaoCondutor", TnfeTpEvento::teInclusaoCondutor},
    {"MultiModal", TnfeTpEvento::teMultiModal},
    {"RegistroPassagem", TnfeTpEvento::teRegistroPassagem},
    {"RegistroPassagemBRId", TnfeTpEvento::teRegistroPassagemBRId},
    {"EPECNFe", TnfeTpEvento::teEPECNFe},
    {"RegistroCTe", TnfeTpEvento::teRegistroCTe},
    {"RegistroPassagemNFeCancelado", TnfeTpEvento::teRegistroPassagemNFeCancelado},
    {"RegistroPassagemNFeRFID", TnfeTpEvento::teRegistroPassagemNFeRFID},
    {"CTeCancelado", TnfeTpEvento::teCTeCancelado},
    {"MDFeCancelado", TnfeTpEvento::teMDFeCancelado},
    {"VistoriaSuframa", TnfeTpEvento::teVistoriaSuframa},
    {"PedProrrog1", TnfeTpEvento::tePedProrrog1},
    {"PedProrrog2", TnfeTpEvento::tePedProrrog2},
    {"CanPedProrrog1", TnfeTpEvento::teCanPedProrrog1},
    {"CanPedProrrog2", TnfeTpEvento::teCanPedProrrog2},
    {"EventoFiscoPP1", TnfeTpEvento::teEventoFiscoPP1},
    {"EventoFiscoPP2", TnfeTpEvento::teEventoFiscoPP2},
    {"EventoFiscoCPP1", TnfeTpEvento::teEventoFiscoCPP1},
    {"EventoFiscoCPP2", TnfeTpEvento::teEventoFiscoCPP2},
    {"RegistroPassagemNFe", TnfeTpEvento::teRegistroPassagemNFe},
    {"ConfInternalizacao", TnfeTpEvento::teConfInternalizacao},
    {"CTeAutorizado", TnfeTpEvento::teCTeAutorizado},
    {"MDFeAutorizado", TnfeTpEvento::teMDFeAutorizado},
    {"PrestDesacordo", TnfeTpEvento::tePrestDesacordo},
    {"GTV", TnfeTpEvento::teGTV},
    {"MDFeAutorizado2", TnfeTpEvento::teMDFeAutorizado2},
    {"NaoEmbarque", TnfeTpEvento::teNaoEmbarque},
    {"MDFeCancelado2", TnfeTpEvento::teMDFeCancelado2},
    {"MDFeAutorizadoComCTe", TnfeTpEvento::teMDFeAutorizadoComCTe},
    {"RegPasNfeProMDFe", TnfeTpEvento::teRegPasNfeProMDFe},
    {"RegPasNfeProMDFeCte", TnfeTpEvento::teRegPasNfeProMDFeCte},
    {"RegPasAutMDFeComCte", TnfeTpEvento::teRegPasAutMDFeComCte},
    {"CancelamentoMDFeAutComCTe", TnfeTpEvento::teCancelamentoMDFeAutComCTe},
    {"AverbacaoExportacao", TnfeTpEvento::teAverbacaoExportacao},
    {"AutCteComplementar", TnfeTpEvento::teAutCteComplementar},
    {"CancCteComplementar", TnfeTpEvento::teCancCteComplementar},
    {"CTeSubstituicao", TnfeTpEvento::teCTeSubstituicao},
    {"CTeAnulacao", TnfeTpEvento::teCTeAnulacao},
    {"LiberacaoEPEC", TnfeTpEvento::teLiberacaoEPEC},
    {"LiberacaoPrazoCanc", TnfeTpEvento::teLiberacaoPrazoCanc},
    {"AutorizadoRedespacho", TnfeTpEvento::teAutorizadoRedespacho},
    {"AutorizadoRedespIntermed", TnfeTpEvento::teautorizadoRedespIntermed},
    {"AutorizadoSubcontratacao", TnfeTpEvento::teAutorizadoSubcontratacao},
    {"AutorizadoServMultimodal", TnfeTpEvento::teautorizadoServMultimodal},
    {"CancelamentoPorSubstituicao", TnfeTpEvento::teCancSubst},
    {"AlteracaoPoltrona", TnfeTpEvento::teAlteracaoPoltrona},
    {"ExcessoBagagem", TnfeTpEvento::teExcessoBagagem},
    {"EncerramentoFisco", TnfeTpEvento::teEncerramentoFisco},
    {"teComprEntregaNFe", TnfeTpEvento::teComprEntregaNFe},
    {"CancComprEntregaNFe", TnfeTpEvento::teCancComprEntregaNFe},
    {"AtorInteressadoNFe", TnfeTpEvento::teAtorInteressadoNFe},
    {"teComprEntregaCTe", TnfeTpEvento::teComprEntregaCTe},
    {"CancComprEntregaCTe", TnfeTpEvento::teCancComprEntregaCTe},
};
std::string TpEventoToStr(TnfeTpEvento value);
std::string TpEventoToNome(TnfeTpEvento value);

// The registry of event-code converters, one per document kind. It is filled while the
// program starts (registerNFeEventCodes) and only read afterwards, so it has no lock: register
// before any other thread converts.
using TStrToTpEvento = TnfeTpEvento (*)(bool &ok, std::string_view s);

struct TStrToTpEventoDFe
{
    TStrToTpEvento StrToTpEventoMethod = nullptr;
    std::string NomeDFe; // the kind in capitals
};

// Registers a converter under the kind (kept in capitals); a kind already registered keeps
// its first converter.
void RegistrarStrToTpEventoDFe(TStrToTpEvento converter, std::string_view nomeDFe);
// The event of a code through the kind's converter; an unregistered kind gives teNaoMapeado
// with ok false.
TnfeTpEvento StrToTpEventoDFe(bool &ok, std::string_view code, std::string_view nomeDFe);

// tpAutor
enum class TnfeTipoAutor {
    taEmpresaEmitente,
    taEmpresaDestinataria,
    taEmpresa,
    taFisco,
    taRFB,
    taOutros
};
inline constexpr CodeEntry<TnfeTipoAutor> TipoAutorTable[] = {
    {"1", TnfeTipoAutor::taEmpresaEmitente},
    {"2", TnfeTipoAutor::taEmpresaDestinataria},
    {"3", TnfeTipoAutor::taEmpresa},
    {"5", TnfeTipoAutor::taFisco},
    {"6", TnfeTipoAutor::taRFB},
    {"9", TnfeTipoAutor::taOutros},
};
std::string TipoAutorToStr(TnfeTipoAutor value);
TnfeTipoAutor StrToTipoAutor(bool &ok, std::string_view code);

// indOp
enum class TnfeIndOperacao { ioConsultaCSC, ioNovoCSC, ioRevogaCSC };
inline constexpr CodeEntry<TnfeIndOperacao> IndOperacaoTable[] = {
    {"1", TnfeIndOperacao::ioConsultaCSC},
    {"2", TnfeIndOperacao::ioNovoCSC},
    {"3", TnfeIndOperacao::ioRevogaCSC},
};
std::string IndOperacaoToStr(TnfeIndOperacao value);
TnfeIndOperacao StrToIndOperacao(bool &ok, std::string_view code);

// issuer filter of the note query
enum class TnfeIndicadorEmissor { ieTodos, ieRaizCNPJDiferente };
inline constexpr CodeEntry<TnfeIndicadorEmissor> IndicadorEmissorTable[] = {
    {"0", TnfeIndicadorEmissor::ieTodos},
    {"1", TnfeIndicadorEmissor::ieRaizCNPJDiferente},
};
TnfeIndicadorEmissor StrToIndicadorEmissor(bool &ok, std::string_view code);

// cSitNFe of a summary
enum class TSituacaoDFe { snAutorizado, snDenegado, snCancelado, snEncerrado };
inline constexpr CodeEntry<TSituacaoDFe> SituacaoDFeTable[] = {
    {"1", TSituacaoDFe::snAutorizado},
    {"2", TSituacaoDFe::snDenegado},
    {"3", TSituacaoDFe::snCancelado},
    {"4", TSituacaoDFe::snEncerrado},
};
TSituacaoDFe StrToSituacaoDFe(bool &ok, std::string_view code);

// modal of a transport document's event
enum class TpcteModal {
    mdRodoviario,
    mdAereo,
    mdAquaviario,
    mdFerroviario,
    mdDutoviario,
    mdMultimodal
};
inline constexpr CodeEntry<TpcteModal> ModalCTeTable[] = {
    {"01", TpcteModal::mdRodoviario}, {"02", TpcteModal::mdAereo},
    {"03", TpcteModal::mdAquaviario}, {"04", TpcteModal::mdFerroviario},
    {"05", TpcteModal::mdDutoviario}, {"06", TpcteModal::mdMultimodal},
};
TpcteModal StrToModalCTe(bool &ok, std::string_view code);

// The schema of a distributed document (the schema attribute of its docZip).
enum class TSchemaDFe {
    schresNFe,
    schresEvento,
    schprocNFe,
    schprocEventoNFe,
    schresCTe,
    schprocCTe,
    schprocCTeOS,
    schprocEventoCTe,
    schresMDFe,
    schprocMDFe,
    schprocEventoMDFe,
    schresBPe,
    schprocBPe,
    schprocEventoBPe,
    schprocGTVe
};
inline constexpr CodeEntry<TSchemaDFe> SchemaDFeTable[] = {
    {"schresNFe", TSchemaDFe::schresNFe},
    {"schresEvento", TSchemaDFe::schresEvento},
    {"schprocNFe", TSchemaDFe::schprocNFe},
    {"schprocEventoNFe", TSchemaDFe::schprocEventoNFe},
    {"schresCTe", TSchemaDFe::schresCTe},
    {"schprocCTe", TSchemaDFe::schprocCTe},
    {"schprocCTeOS", TSchemaDFe::schprocCTeOS},
    {"schprocEventoCTe", TSchemaDFe::schprocEventoCTe},
    {"schresMDFe", TSchemaDFe::schresMDFe},
    {"schprocMDFe", TSchemaDFe::schprocMDFe},
    {"schprocEventoMDFe", TSchemaDFe::schprocEventoMDFe},
    {"schresBPe", TSchemaDFe::schresBPe},
    {"schprocBPe", TSchemaDFe::schprocBPe},
    {"schprocEventoBPe", TSchemaDFe::schprocEventoBPe},
    {"schprocGTVe", TSchemaDFe::schprocGTVe},
};
// "resNFe_v1.01" gives schresNFe; a name no value holds raises ConversionError.
TSchemaDFe StrToSchemaDFe(std::string_view schema);

} // namespace kd::nfe::codes
