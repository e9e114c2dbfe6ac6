/*
 * Runs the NFC-e security code service as one step sequence of the web service frame: Clear resets
 * the state, DefinirServicoEAction and DefinirDadosMsg prepare the call from the public fields,
 * and TratarResposta turns the returned envelope into a reply object. The two save methods put
 * masked texts into the shared message members around the base call and then restore them. The
 * reply object is replaced on Clear and on each treated reply, so a reference from retAdmCSCNFCe()
 * must not be kept across those calls.
 */
#include "nfe/services/tadministrarcscnfce.h"

#include "nfe/services/cscmessages.h"
#include "nfe/services/tfisnfe.h"

#include <QRegularExpression>

namespace kd::nfe::services {

TAdministrarCSCNFCe::TAdministrarCSCNFCe(TFisNFe &owner)
    : TNFeWebService(owner)
    , m_retAdmCSCNFCe(std::make_unique<TRetAdmCSCNFCe>())
{
}

// Defined here because the header only declares TRetAdmCSCNFCe, and unique_ptr needs the full type
// to delete it.
TAdministrarCSCNFCe::~TAdministrarCSCNFCe() = default;

void TAdministrarCSCNFCe::Clear()
{
    // The base reset runs first, so the values set below are the ones that remain.
    TNFeWebService::Clear();
    Status = codes::TStatusFisNFe::stAdmCSCNFCe;
    Layout = codes::TLayOut::LayAdministrarCSCNFCe;
    ArqEnv = QStringLiteral("ped-csc");
    ArqResp = QStringLiteral("csc");
    m_retAdmCSCNFCe = std::make_unique<TRetAdmCSCNFCe>();
}

void TAdministrarCSCNFCe::DefinirServicoEAction()
{
    Servico = UrlWsdl() + QStringLiteral("CscNFCe");
    SoapAction = Servico + QStringLiteral("/admCscNFCe");
}

void TAdministrarCSCNFCe::DefinirDadosMsg()
{
    TAdmCSCNFCe pedido;
    AplicarOpcoesGerador(pedido.Gerador.Opcoes);
    pedido.Versao = VersaoServico.toStdString();
    pedido.tpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    pedido.raizCNPJ = RaizCNPJ.toStdString();
    pedido.indOP = indOP;
    pedido.idCsc = idCsc;
    pedido.codigoCsc = codigoCsc.toStdString();
    pedido.GerarXML();
    DadosMsg = QByteArray::fromStdString(pedido.Gerador.ArquivoFormatoXML);
}

bool TAdministrarCSCNFCe::TratarResposta()
{
    // The result may stand under either element name; the first one with content wins, and RetWS
    // is left empty when neither has any.
    for (const char *elemento : {"cscNFCeResult", "nfeResultMsg"}) {
        RetWS = ConteudoDoElemento(RetornoWS, QString::fromLatin1(elemento));
        if (!RetWS.isEmpty())
            break;
    }
    ConferirResposta();
    // A fresh object keeps fields of an earlier answer from showing through when LerXml fails.
    m_retAdmCSCNFCe = std::make_unique<TRetAdmCSCNFCe>();
    m_retAdmCSCNFCe->Leitor.Arquivo = SemReferencias(RetWS).toStdString();
    m_retAdmCSCNFCe->LerXml();
    Msg = QString::fromStdString(m_retAdmCSCNFCe->xMotivo);
    return m_retAdmCSCNFCe->cStat >= 150 && m_retAdmCSCNFCe->cStat <= 153;
}

QByteArray TAdministrarCSCNFCe::SemCodigos(const QByteArray &xml)
{
    // Group 1 is the opening tag with an optional prefix and attributes, group 2 the start of the
    // closing tag. What lies between them is replaced by sixteen asterisks, whatever its length,
    // so ABC123 and a longer code look alike.
    static const QRegularExpression codigo(
        QStringLiteral("(<(?:[\\w.-]+:)?codigoCsc(?:\\s[^>]*)?>)[^<]*(</)"));
    QString texto = QString::fromUtf8(xml);
    texto.replace(codigo, QStringLiteral("\\1****************\\2"));
    return texto.toUtf8();
}

void TAdministrarCSCNFCe::GravarEnvio()
{
    // The real texts are kept aside because the base method works on the members, and they return
    // once it is done.
    const QByteArray dados = DadosMsg;
    const QByteArray envelope = EnvelopeSoap;
    DadosMsg = SemCodigos(dados);
    EnvelopeSoap = SemCodigos(envelope);
    TNFeWebService::GravarEnvio();
    DadosMsg = dados;
    EnvelopeSoap = envelope;
}

void TAdministrarCSCNFCe::GravarResposta()
{
    const QByteArray ret = RetWS;
    const QByteArray retorno = RetornoWS;
    RetWS = SemCodigos(ret);
    RetornoWS = SemCodigos(retorno);
    TNFeWebService::GravarResposta();
    RetWS = ret;
    RetornoWS = retorno;
}

QString TAdministrarCSCNFCe::TextoLog() const
{
    // The reply object exists from construction on, so this also works before a reply has arrived.
    const TRetAdmCSCNFCe &r = *m_retAdmCSCNFCe;
    const QString fim = QStringLiteral("\r\n");
    return QStringLiteral("Versão Layout: %1 ").arg(QString::fromStdString(r.versao)) + fim
           + QStringLiteral("Ambiente: %1 ")
                 .arg(QString::fromStdString(codes::TipoAmbienteToStr(r.tpAmb)))
           + fim + QStringLiteral("Status Código: %1 ").arg(r.cStat) + fim
           + QStringLiteral("Status Descrição: %1 ").arg(QString::fromStdString(r.xMotivo)) + fim;
}

QString TAdministrarCSCNFCe::TextoErro(const std::exception &) const
{
    return QStringLiteral("WebService Administrar CSC da NFC-e:\r\n- Inativo ou Inoperante "
                          "tente novamente.");
}

} // namespace kd::nfe::services
