#pragma once

#include "nfe/model/events/infevento.h"
#include "nfe/model/xml/tleitor.h"

#include <cstdint>
#include <string>

// The reader of the three event texts: the event service's reply (retEnvEvento, one
// result per event), a single result (retEvento) and a stored event with its result
// (procEventoNFe). Put the text in Leitor.Arquivo and call LerXml; it never raises.
namespace kd::nfe::events {

class TRetEventoNFe
{
public:
    xml::TLeitor Leitor;
    std::string versao;
    std::int64_t idLote = 0;
    TnfeTipoAmbiente tpAmb = TnfeTipoAmbiente::taHomologacao;
    std::string verAplic;
    int cOrgao = 0;
    int cStat = 0;
    std::string xMotivo;
    TInfEvento InfEvento;
    document::TSignature signature;
    TRetInfEventoCollection retEvento;
    // Set by callers that keep the text they read; the reader leaves it alone.
    std::string XML;

    // False when the text holds neither an event nor a result, or fails while read (what
    // was read before is kept).
    bool LerXml();

private:
    void lerEvento(bool &lido);
    void lerResultado(TRetInfEvento &r, const std::string &grupo);
};

} // namespace kd::nfe::events
