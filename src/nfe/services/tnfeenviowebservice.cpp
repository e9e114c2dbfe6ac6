/*
 * Passes on a message the caller has already built, with the address and action taken from the
 * caller's fields. DefinirDadosMsg must run before GerarVersaoDadosSoap, which writes the version
 * that the former reads out of the message.
 */
#include "nfe/services/tnfeenviowebservice.h"

#include <QRegularExpression>

namespace kd::nfe::services {

TNFeEnvioWebService::TNFeEnvioWebService(TFisNFe &owner)
    : TNFeWebService(owner)
{
}

void TNFeEnvioWebService::Clear()
{
    // The caller's message, address and action are left in place.
    TNFeWebService::Clear();
    Status = codes::TStatusFisNFe::stEnvioWebService;
    ArqEnv.clear();
    ArqResp.clear();
    Versao.clear();
}

void TNFeEnvioWebService::DefinirURL()
{
    URL = URLEnvio;
}

void TNFeEnvioWebService::DefinirServicoEAction()
{
    SoapAction = SoapActionEnvio;
    // Without an action the frame names the missing action, not the missing namespace.
    Servico = SoapActionEnvio.isEmpty() ? URL : SoapActionEnvio;
}

void TNFeEnvioWebService::DefinirDadosMsg()
{
    // Takes the first match anywhere in the message, whichever element it sits in, with either
    // kind of quote: versao='4.00' gives 4.00, and no match gives an empty version.
    static const QRegularExpression versao(QStringLiteral("versao\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch m = versao.match(QString::fromUtf8(XMLEnvio));
    Versao = m.hasMatch() ? m.captured(1) : QString();
    DadosMsg = XMLEnvio;
}

QString TNFeEnvioWebService::GerarVersaoDadosSoap()
{
    return QStringLiteral("<versaoDados>") + Versao + QStringLiteral("</versaoDados>");
}

bool TNFeEnvioWebService::TratarResposta()
{
    RetWS = ConteudoDoElemento(RetornoWS, QStringLiteral("Body"));
    ConferirResposta();
    return true;
}

QString TNFeEnvioWebService::TextoErro(const std::exception &) const
{
    return QStringLiteral("WebService: ") + Servico
           + QStringLiteral("\r\n- Inativo ou Inoperante tente novamente.");
}

} // namespace kd::nfe::services
