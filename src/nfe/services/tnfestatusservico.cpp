/*
 * Asks the tax authority for the state of its service and turns the reply into fields, a log text
 * and a yes or no. Clear sets the defaults, DefinirServicoEAction completes the names the address
 * look-up left empty, and DefinirDadosMsg builds the request from the settings. TratarResposta
 * then reads the reply into the fields that TextoLog prints. It can also change the waiting time
 * in the component's shared settings, which outlasts the call.
 */
#include "nfe/services/tnfestatusservico.h"

#include "nfe/model/xml/timezone.h"
#include "nfe/services/statusmessages.h"
#include "nfe/services/tfisnfe.h"

#include <cstdlib>

namespace kd::nfe::services {

TNFeStatusServico::TNFeStatusServico(TFisNFe &owner)
    : TNFeWebService(owner)
{
}

void TNFeStatusServico::Clear()
{
    // The base sets Status to stIdle, so it has to run before this service assigns its own.
    TNFeWebService::Clear();
    Status = codes::TStatusFisNFe::stNFeStatusServico;
    Layout = codes::TLayOut::LayNfeStatusServico;
    ArqEnv = QStringLiteral("ped-sta");
    ArqResp = QStringLiteral("sta");
    versao.clear();
    verAplic.clear();
    xMotivo.clear();
    xObs.clear();
    cStat = 0;
    dhRecbto = {};
    TMed = 0;
    dhRetorno = {};
    // Until a reply is read, the environment and state code are those of the settings;
    // TratarResposta replaces both.
    tpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    cUF = ConfiguracoesNFe().WebServices().UFCodigo();
}

void TNFeStatusServico::DefinirServicoEAction()
{
    const TConfiguracoesNFe &cfg = ConfiguracoesNFe();
    using codes::TnfeVersaoDF;
    // A name already found by the look-up is kept. The action is built on Servico, so Servico must
    // be settled first, whichever of the two was empty.
    if (cfg.Geral().VersaoDF == TnfeVersaoDF::ve400) {
        if (Servico.isEmpty())
            Servico = UrlWsdl() + QStringLiteral("NFeStatusServico4");
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/nfeStatusServicoNF");
        return;
    }
    // All four conditions must hold for the older name. If one fails, say the emission is not
    // teNormal, the service is NfeStatusServico2 and its action is the service name alone.
    const bool bahia = cfg.WebServices().UFCodigo() == 29
                       && cfg.Geral().ModeloDF() == codes::TnfeModeloDF::moNFe
                       && cfg.Geral().VersaoDF == TnfeVersaoDF::ve310
                       && cfg.Geral().FormaEmissao == codes::TnfeTipoEmissao::teNormal;
    if (Servico.isEmpty())
        Servico = UrlWsdl()
                  + (bahia ? QStringLiteral("NfeStatusServico")
                           : QStringLiteral("NfeStatusServico2"));
    if (SoapAction.isEmpty())
        SoapAction = bahia ? Servico + QStringLiteral("/NfeStatusServicoNF") : Servico;
}

void TNFeStatusServico::DefinirDadosMsg()
{
    const TConfiguracoesNFe &cfg = ConfiguracoesNFe();
    // VersaoServico has to be filled by now, since it becomes the version of the request.
    TConsStatServ pedido(VersaoServico.toStdString(), true, std::string(),
                         "xmlns=\"" + FisNFe().GetNameSpaceURI().toStdString() + "\"");
    AplicarOpcoesGerador(pedido.Gerador.Opcoes);
    pedido.tpAmb = cfg.WebServices().Ambiente;
    pedido.cUF = cfg.WebServices().UFCodigo();
    pedido.GerarXML();
    DadosMsg = QByteArray::fromStdString(pedido.Gerador.ArquivoFormatoXML);
}

bool TNFeStatusServico::TratarResposta()
{
    // The element around the result differs between services. The first name with content wins; if
    // none has any, RetWS stays empty.
    for (const char *elemento :
         {"nfeStatusServicoNF2Result", "NfeStatusServicoNFResult", "nfeResultMsg"}) {
        RetWS = ConteudoDoElemento(RetornoWS, QString::fromLatin1(elemento));
        if (!RetWS.isEmpty())
            break;
    }
    ConferirResposta();

    TRetConsStatServ retorno;
    retorno.Leitor.Arquivo = SemReferencias(RetWS).toStdString();
    retorno.LerXml();
    versao = QString::fromStdString(retorno.versao);
    tpAmb = retorno.tpAmb;
    verAplic = QString::fromStdString(retorno.verAplic);
    cStat = retorno.cStat;
    xMotivo = QString::fromStdString(retorno.xMotivo);
    cUF = retorno.cUF;

    // The virtual authority of RS has answered with the receipt an hour ahead outside summer
    // time; the correction stays off until its host is configured.
    const TConfiguracoesNFe &cfg = ConfiguracoesNFe();
    // An empty host must be ruled out apart, because contains() is true for an empty text and
    // would match every URL.
    const QString hostRS = cfg.WebServices().HostAutorizadorVirtualRS.trimmed();
    dhRecbto = retorno.dhRecbto;
    if (!hostRS.isEmpty() && URL.contains(hostRS, Qt::CaseInsensitive)
        && !retorno.dhRecbto.isNull()) {
        const document::DateTime agora = ParaDataHora(FisNFe().Agora());
        // Whole minutes, the rest cut off: a difference of 50 min 59 s counts as 50 and changes
        // nothing. A receipt of 15:00 read at 14:00 differs by 60, so outside summer time it
        // becomes 14:00. The state tested is the one the reply has just put in cUF.
        const long long minutos = std::llabs(agora.msecsSinceZero()
                                             - retorno.dhRecbto.msecsSinceZero())
                                  / 60000;
        if (minutos > 50 && !xml::HorarioDeVeraoNaUF(codes::CUFtoUF(cUF), agora))
            dhRecbto = retorno.dhRecbto.addMSecs(-3600 * 1000);
    }
    TMed = retorno.tMed;
    dhRetorno = retorno.dhRetorno;
    xObs = QString::fromStdString(retorno.xObs);
    Msg = xMotivo + QStringLiteral("\r\n") + xObs;
    TWebServicesConf &ws = FisNFe().Configuracoes().WebServices();
    // TMed is turned into thousandths, so 2 is stored as 2000. A negative value counts as 0, as it
    // would otherwise wrap to a huge unsigned number. This happens for any cStat, not only 107.
    if (ws.AjustaAguardaConsultaRet)
        ws.AguardarConsultaRet = unsigned(std::max(0, TMed)) * 1000u;
    return cStat == 107;
}

QString TNFeStatusServico::TextoLog() const
{
    const QString fim = QStringLiteral("\r\n");
    // Each value has a literal of its own, so a "%1" inside xMotivo or xObs is printed as it came
    // and not taken for a placeholder.
    return QStringLiteral("Versão Layout: %1 ").arg(versao) + fim
           + QStringLiteral("Ambiente: %1")
                 .arg(QString::fromStdString(codes::TipoAmbienteToStr(tpAmb)))
           + fim + QStringLiteral("Versão Aplicativo: %1 ").arg(verAplic) + fim
           + QStringLiteral("Status Código: %1").arg(cStat) + fim
           + QStringLiteral("Status Descrição: %1").arg(xMotivo) + fim
           + QStringLiteral("UF: %1").arg(QString::fromStdString(codes::CUFtoUF(cUF))) + fim
           + QStringLiteral("Recebimento: %1").arg(DataHoraLog(dhRecbto)) + fim
           + QStringLiteral("Tempo Médio: %1").arg(TMed) + fim
           + QStringLiteral("Retorno: %1").arg(DataHoraLog(dhRetorno)) + fim
           + QStringLiteral("Observação: %1").arg(xObs) + fim;
}

QString TNFeStatusServico::TextoErro(const std::exception &) const
{
    return QStringLiteral(
        "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.");
}

} // namespace kd::nfe::services
