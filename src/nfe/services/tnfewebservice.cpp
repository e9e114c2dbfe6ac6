/*
 * Gives the NF-e services their common frame around a call. PrepararServico saves the TLS version
 * and the header and reports the service's Status; EncerrarServico puts them back and reports
 * idle. In between, DefinirURL fills the address fields from the entry that Layout selects. The
 * TLS version belongs to the component's shared SSL object, so preparing and closing must stay
 * paired.
 */
#include "nfe/services/tnfewebservice.h"

#include "nfe/services/tfisnfe.h"

namespace kd::nfe::services {

TNFeWebService::TNFeWebService(TFisNFe &owner)
    : TDFeWebService(owner)
    , m_fisNFe(owner)
{
    Layout = codes::TLayOut::LayNfeStatusServico;
}

TConfiguracoesNFe &TNFeWebService::ConfiguracoesNFe() const
{
    return m_fisNFe.Configuracoes();
}

void TNFeWebService::Clear()
{
    TDFeWebService::Clear();
    Status = codes::TStatusFisNFe::stIdle;
    m_fisNFe.SSL().UseCertificateHTTP = true;
}

void TNFeWebService::PrepararServico()
{
    TDFeWebService::PrepararServico();
    m_oldSSLType = m_fisNFe.SSL().SSLType;
    // The header is saved before it is emptied below; the other way round there would be nothing
    // to restore.
    m_oldHeaderElement = HeaderElement;
    if (ConfiguracoesNFe().Geral().VersaoDF > codes::TnfeVersaoDF::ve310)
        HeaderElement.clear();
    m_fisNFe.setStatus(Status);
}

void TNFeWebService::DefinirURL()
{
    // Cleared first so that nothing of an earlier address survives the look-up.
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    double versao = 0;
    m_fisNFe.LerServicoDeParams(Layout, versao, URL, Servico, SoapAction);
    // Two decimals are fixed, so 4 becomes "4.00" and 3.1 becomes "3.10".
    VersaoServico = QString::number(versao, 'f', 2);
}

QString TNFeWebService::GerarVersaoDadosSoap()
{
    // Only a version not yet set is looked up; one from DefinirURL is kept.
    if (VersaoServico.isEmpty())
        VersaoServico = m_fisNFe.LerVersaoDeParams(Layout);
    return QStringLiteral("<versaoDados>") + VersaoServico + QStringLiteral("</versaoDados>");
}

void TNFeWebService::EncerrarServico()
{
    RestaurarConexao();
    m_fisNFe.setStatus(codes::TStatusFisNFe::stIdle);
}

void TNFeWebService::RestaurarConexao()
{
    m_fisNFe.SSL().SSLType = m_oldSSLType;
    // An empty saved header is not written back, so a header set during the call then stays.
    if (!m_oldHeaderElement.isEmpty())
        HeaderElement = m_oldHeaderElement;
}

QString TNFeWebService::DataHoraLog(const document::DateTime &valor)
{
    if (valor.isNull())
        return {};
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(valor.day(), 2, 10, QLatin1Char('0'))
        .arg(valor.month(), 2, 10, QLatin1Char('0'))
        .arg(valor.year(), 4, 10, QLatin1Char('0'))
        .arg(valor.hour(), 2, 10, QLatin1Char('0'))
        .arg(valor.minute(), 2, 10, QLatin1Char('0'))
        .arg(valor.second(), 2, 10, QLatin1Char('0'));
}

document::DateTime TNFeWebService::ParaDataHora(const QDateTime &momento)
{
    const QDate d = momento.date();
    const QTime t = momento.time();
    return document::DateTime::fromDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(),
                                            t.second(), t.msec());
}

codes::TnfeModeloDF TNFeWebService::ModeloPelaChave(const QString &chave) const
{
    const QString limpa = chave.trimmed();
    // The position counts from 0 and relies on the trim above. A key too short gives an empty code
    // and falls through to the settings' model.
    const QString codigo = limpa.mid(20, 2);
    if (codigo == QLatin1String("55"))
        return codes::TnfeModeloDF::moNFe;
    if (codigo == QLatin1String("65"))
        return codes::TnfeModeloDF::moNFCe;
    return ConfiguracoesNFe().Geral().ModeloDF();
}

} // namespace kd::nfe::services
