#pragma once

#include "nfe/model/codes/documentcodes.h"
#include "nfe/model/codes/eventcodes.h"
#include "nfe/model/codes/nfecodes.h"
#include "nfe/services/tnfewebservice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kd::nfe::events {
class TEventoNFe;
class TRetEventoNFe;
} // namespace kd::nfe::events

// The event service: sends the component's event lot (cancellations, correction letters,
// manifestations, EPEC and the others) to the authority of the first event. Each evento is
// signed over its infEvento, the lot is validated against its schema and each detail against
// its own; every registered event (135, 136, 155) becomes a stored procEventoNFe, kept on the
// event's registration and saved in the events folder. Raises EFisNFeException before sending
// when the lot or a detail fails its schema ("Falha na validação da Mensagem do Evento: ",
// "Falha na validação dos dados do Evento: "); a signing failure goes through LevantarErro.
// Executar answers true for a processed lot (128); each event's own result stays on its
// RetInfEvento.
namespace kd::nfe::services {

class TNFeEnvEvento : public TNFeWebService
{
public:
    TNFeEnvEvento(TFisNFe &owner, events::TEventoNFe &eventos);
    ~TNFeEnvEvento() override;

    QString className() const override { return QStringLiteral("TNFeEnvEvento"); }

    std::int64_t idLote = 0;
    int cStat = 0;
    QString xMotivo;
    codes::TnfeTipoAmbiente TpAmb = codes::TnfeTipoAmbiente::taHomologacao;
    QString CNPJ;
    QString IE;

    // The reply: one registration per event, in answer order.
    events::TRetEventoNFe &EventoRetorno() const { return *m_retorno; }
    events::TEventoNFe &Eventos() const { return m_eventos; }

    void Clear() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString TextoLog() const override;
    QString TextoErro(const std::exception &e) const override;
    QString PrefixoArquivo() const override;

    // The detail schema of an event kind; schErro for a kind that has none.
    static codes::TSchemaNFe SchemaDoEvento(codes::TnfeTpEvento tipo);

private:
    QByteArray documentoDoEvento(int indiceEnviado, int indiceResposta) const;

    events::TEventoNFe &m_eventos;
    std::unique_ptr<events::TRetEventoNFe> m_retorno;
};

} // namespace kd::nfe::services
