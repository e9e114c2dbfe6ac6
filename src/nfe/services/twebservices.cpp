/*
 * Creates the service objects for one component and drives the sending of a lot through two of
 * them. Envia runs the sending object first, then hands its receipt to the query object when the
 * result is still to be fetched. The objects are reused between calls, so their fields hold the
 * latest reply.
 */
#include "nfe/services/twebservices.h"

#include "nfe/services/tadministrarcscnfce.h"
#include "nfe/services/tdistribuicaodfe.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/tnfeconsulta.h"
#include "nfe/services/tnfeconsultacadastro.h"
#include "nfe/services/tnfeenvevento.h"
#include "nfe/services/tnfeenviowebservice.h"
#include "nfe/services/tnfeinutilizacao.h"
#include "nfe/services/tnferecepcao.h"
#include "nfe/services/tnfestatusservico.h"

namespace kd::nfe::services {

// The owner is asked for EventoNFe() during this construction, so it must be able to answer by
// then.
TWebServices::TWebServices(TFisNFe &owner)
    : m_owner(owner)
    , m_statusServico(std::make_unique<TNFeStatusServico>(owner))
    , m_enviar(std::make_unique<TNFeRecepcao>(owner))
    , m_retorno(std::make_unique<TNFeRetRecepcao>(owner))
    , m_recibo(std::make_unique<TNFeRecibo>(owner))
    , m_consulta(std::make_unique<TNFeConsulta>(owner))
    , m_envEvento(std::make_unique<TNFeEnvEvento>(owner, owner.EventoNFe()))
    , m_inutilizacao(std::make_unique<TNFeInutilizacao>(owner))
    , m_distribuicaoDFe(std::make_unique<TDistribuicaoDFe>(owner))
    , m_consultaCadastro(std::make_unique<TNFeConsultaCadastro>(owner))
    , m_administrarCSC(std::make_unique<TAdministrarCSCNFCe>(owner))
    , m_envioWebService(std::make_unique<TNFeEnvioWebService>(owner))
{
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
TWebServices::~TWebServices() = default;

bool TWebServices::Envia(const QString &aLote, bool aSincrono, bool aZipado)
{
    m_enviar->Clear();
    m_retorno->Clear();
    m_enviar->setLote(aLote);
    m_enviar->Sincrono = aSincrono;
    m_enviar->Zipado = aZipado;

    // A failure the log hook handled answers false, never a success.
    const bool enviado = m_enviar->Executar();
    if (!enviado)
        m_enviar->LevantarErro(m_enviar->Msg);

    // A synchronous lot ends here unless it came back with cStat 103 and a receipt; that one is
    // queried like an asynchronous lot.
    if (aSincrono && (m_enviar->Recibo().isEmpty() || m_enviar->cStat != 103))
        return enviado;
    if (m_enviar->Recibo().isEmpty())
        return false;

    m_retorno->setRecibo(m_enviar->Recibo());
    if (!m_retorno->Executar()) {
        m_retorno->LevantarErro(m_retorno->Msg);
        // Reached only when LevantarErro returns instead of raising.
        return false;
    }
    return true;
}

} // namespace kd::nfe::services
