#pragma once

#include <QString>

namespace kd::nfe::events {
class TEventoNFe;
} // namespace kd::nfe::events
namespace kd::nfe::voiding {
class TinutNFe;
} // namespace kd::nfe::voiding

// What the event and voiding printouts read of the NF-e component besides its notes: the
// event request, the voiding request and the line-break marker of correction texts. The
// component (src/nfe/services) implements it beside notes::FisNFeHost.
namespace kd::nfe::danfe {

class FisNFeDocumentosHost
{
public:
    virtual ~FisNFeDocumentosHost() = default;

    // Null when the component holds none.
    virtual const events::TEventoNFe *EventoParaImpressao() = 0;
    virtual const voiding::TinutNFe *InutilizacaoParaImpressao() = 0;
    // The marker that stands for a line break in a correction letter ("|").
    virtual QString QuebraDeLinhaDosEventos() const = 0;
};

} // namespace kd::nfe::danfe
