#pragma once

#include <QString>

#include <cstdint>
#include <memory>

// The component's long-lived service objects, one per service; callers read their reply
// fields after a call. Events, voiding and distribution add their objects here.
namespace kd::nfe::services {

class TFisNFe;
class TNFeStatusServico;
class TNFeRecepcao;
class TNFeRetRecepcao;
class TNFeRecibo;
class TNFeConsulta;
class TNFeEnvEvento;
class TNFeInutilizacao;
class TDistribuicaoDFe;
class TNFeConsultaCadastro;
class TAdministrarCSCNFCe;
class TNFeEnvioWebService;

class TWebServices
{
public:
    explicit TWebServices(TFisNFe &owner);
    ~TWebServices();
    TWebServices(const TWebServices &) = delete;
    TWebServices &operator=(const TWebServices &) = delete;

    TFisNFe &FisNFe() const { return m_owner; }
    TNFeStatusServico &StatusServico() const { return *m_statusServico; }
    TNFeRecepcao &Enviar() const { return *m_enviar; }
    TNFeRetRecepcao &Retorno() const { return *m_retorno; }
    TNFeRecibo &Recibo() const { return *m_recibo; }
    TNFeConsulta &Consulta() const { return *m_consulta; }
    TNFeEnvEvento &EnvEvento() const { return *m_envEvento; }
    TNFeInutilizacao &Inutilizacao() const { return *m_inutilizacao; }
    TDistribuicaoDFe &DistribuicaoDFe() const { return *m_distribuicaoDFe; }
    TNFeConsultaCadastro &ConsultaCadastro() const { return *m_consultaCadastro; }
    TAdministrarCSCNFCe &AdministrarCSCNFCe() const { return *m_administrarCSC; }
    TNFeEnvioWebService &EnvioWebService() const { return *m_envioWebService; }

    // Sends the lot and, unless a synchronous answer brought the protocols, asks for its
    // receipt; a refusal or a lot without an authorised note raises the authority's reason.
    bool Envia(const QString &aLote, bool aSincrono = false, bool aZipado = false);
    bool Envia(std::int64_t aLote, bool aSincrono = false, bool aZipado = false)
    {
        return Envia(QString::number(aLote), aSincrono, aZipado);
    }

    // Voids the range; raises "CNPJ: <digits>, inválido.", the justification's messages and
    // the authority's reason (a 563 answer is saved first).
    bool Inutiliza(const QString &CNPJ, const QString &AJustificativa, int Ano, int Modelo,
                   int Serie, int NumeroInicial, int NumeroFinal);

private:
    TFisNFe &m_owner;
    std::unique_ptr<TNFeStatusServico> m_statusServico;
    std::unique_ptr<TNFeRecepcao> m_enviar;
    std::unique_ptr<TNFeRetRecepcao> m_retorno;
    std::unique_ptr<TNFeRecibo> m_recibo;
    std::unique_ptr<TNFeConsulta> m_consulta;
    std::unique_ptr<TNFeEnvEvento> m_envEvento;
    std::unique_ptr<TNFeInutilizacao> m_inutilizacao;
    std::unique_ptr<TDistribuicaoDFe> m_distribuicaoDFe;
    std::unique_ptr<TNFeConsultaCadastro> m_consultaCadastro;
    std::unique_ptr<TAdministrarCSCNFCe> m_administrarCSC;
    std::unique_ptr<TNFeEnvioWebService> m_envioWebService;
};

} // namespace kd::nfe::services
