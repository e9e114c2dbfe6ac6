#pragma once

#include <string_view>

#include "nfe/model/codes/conversion.h"
#include "nfe/model/codes/eventcodes.h"

// The NF-e's own reading of event codes (tpEvento), and its registration as the converter of
// the document kind "NFe".
namespace kd::nfe::codes {

inline constexpr CodeEntry<TnfeTpEvento> NFeTpEventoTable[] = {
    {"-99999", TnfeTpEvento::teNaoMapeado},
    {"110110", TnfeTpEvento::teCCe},
    {"110111", TnfeTpEvento::teCancelamento},
    {"110112", TnfeTpEvento::teCancSubst},
    {"110140", TnfeTpEvento::teEPECNFe},
    {"111500", TnfeTpEvento::tePedProrrog1},
    {"111501", TnfeTpEvento::tePedProrrog2},
    {"111502", TnfeTpEvento::teCanPedProrrog1},
    {"111503", TnfeTpEvento::teCanPedProrrog2},
    {"210200", TnfeTpEvento::teManifDestConfirmacao},
    {"210210", TnfeTpEvento::teManifDestCiencia},
    {"210220", TnfeTpEvento::teManifDestDesconhecimento},
    {"210240", TnfeTpEvento::teManifDestOperNaoRealizada},
    {"610600", TnfeTpEvento::teRegistroCTe},
    {"610614", TnfeTpEvento::teMDFeAutorizadoComCTe},
    {"790700", TnfeTpEvento::teAverbacaoExportacao},
    {"990900", TnfeTpEvento::teVistoriaSuframa},
    {"990910", TnfeTpEvento::teConfInternalizacao},
    {"110180", TnfeTpEvento::teComprEntrega},
    {"610554", TnfeTpEvento::teRegPasAutMDFeComCte},
    {"610510", TnfeTpEvento::teRegPasNfeProMDFe},
    {"610615", TnfeTpEvento::teCancelamentoMDFeAutComCTe},
    {"610610", TnfeTpEvento::teMDFeAutorizado},
    {"110130", TnfeTpEvento::teComprEntregaNFe},
    {"110131", TnfeTpEvento::teCancComprEntregaNFe},
    {"110150", TnfeTpEvento::teAtorInteressadoNFe},
    {"610130", TnfeTpEvento::teComprEntregaCTe},
    {"610131", TnfeTpEvento::teCancComprEntregaCTe},
    {"610601", TnfeTpEvento::teCTeCancelado},
};

// An unknown code gives teNaoMapeado with ok false. Codes that two event types share read as
// the NF-e's one ("110112" is teCancSubst, not teEncerramento).
TnfeTpEvento StrToTpEvento(bool &ok, std::string_view s);

// Registers StrToTpEvento under the kind "NFe". The program and the test fixtures call it at
// start, before any other thread converts; a second call changes nothing.
void registerNFeEventCodes();

} // namespace kd::nfe::codes
