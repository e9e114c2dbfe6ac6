/*
 * Asks a state's registry about one taxpayer and unpacks the reply into plain fields and a
 * TRetConsCad. DefinirURL has to run before the steps that follow it: it fills an empty UF, which
 * the request and the header's cUF both read, and it empties Servico and SoapAction, whose gaps
 * DefinirServicoEAction then closes. PrepararServico and EncerrarServico work as a pair around
 * BodyElement, the first storing it and the second putting it back.
 */
#include "nfe/services/tnfeconsultacadastro.h"

#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/services/cadmessages.h"
#include "nfe/services/tfisnfe.h"

namespace kd::nfe::services {

TNFeConsultaCadastro::TNFeConsultaCadastro(TFisNFe &owner)
    : TNFeWebService(owner)
    , m_retConsCad(std::make_unique<TRetConsCad>())
{
}

// Defined here, where TRetConsCad is complete; the header has just a forward declaration, and
// unique_ptr needs the full type to delete it.
TNFeConsultaCadastro::~TNFeConsultaCadastro() = default;

void TNFeConsultaCadastro::setCNPJ(const QString &value)
{
    // An empty value leaves the other two alone: setCNPJ("123") followed by setCPF("") still
    // queries by CNPJ 123.
    if (!value.isEmpty()) {
        m_cpf.clear();
        m_ie.clear();
    }
    m_cnpj = value;
}

void TNFeConsultaCadastro::setCPF(const QString &value)
{
    if (!value.isEmpty()) {
        m_cnpj.clear();
        m_ie.clear();
    }
    m_cpf = value;
}

void TNFeConsultaCadastro::setIE(const QString &value)
{
    if (!value.isEmpty()) {
        m_cnpj.clear();
        m_cpf.clear();
    }
    m_ie = value;
}

bool TNFeConsultaCadastro::mtEm400() const
{
    // With UF still empty this is false, so the result can change once DefinirURL has filled UF
    // from the settings.
    return ConfiguracoesNFe().Geral().VersaoDF == codes::TnfeVersaoDF::ve400
           && UF.trimmed().toUpper() == QLatin1String("MT");
}

void TNFeConsultaCadastro::Clear()
{
    // UF and the three identifiers are the caller's input and stay as they were set.
    TNFeWebService::Clear();
    Status = codes::TStatusFisNFe::stNFeCadastro;
    Layout = codes::TLayOut::LayNfeCadastro;
    ArqEnv = QStringLiteral("ped-cad");
    ArqResp = QStringLiteral("cad");
    // Starts as the settings' state code; TratarResposta replaces it with the one in the reply.
    cUF = ConfiguracoesNFe().WebServices().UFCodigo();
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    DhCons = {};
    m_retConsCad = std::make_unique<TRetConsCad>();
}

void TNFeConsultaCadastro::PrepararServico()
{
    // Stored before anything below can change it, so that EncerrarServico restores the value from
    // before the call.
    m_bodyElementInicial = BodyElement;
    TNFeWebService::PrepararServico();
    if (mtEm400())
        BodyElement = QStringLiteral("consultaCadastro");
}

void TNFeConsultaCadastro::DefinirURL()
{
    if (UF.trimmed().isEmpty())
        UF = ConfiguracoesNFe().WebServices().UF();
    // This local hides the member versao, which holds the version read from the reply.
    double versao = codes::VersaoDFToDbl(ConfiguracoesNFe().Geral().VersaoDF);
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    FisNFe().TFisDFe::LerServicoDeParams(FisNFe().GetNomeModeloDFe(), UF.trimmed().toUpper(),
                                         ConfiguracoesNFe().WebServices().Ambiente,
                                         QString::fromStdString(codes::LayOutToServico(Layout)),
                                         versao, URL, Servico, SoapAction);
    // Two decimals with a point: 4.0 becomes "4.00".
    VersaoServico = QString::number(versao, 'f', 2);
}

void TNFeConsultaCadastro::DefinirServicoEAction()
{
    // Outside 4.00 these names replace whatever the lookup returned; at 4.00 the lookup's names
    // win and the defaults fill the blanks.
    if (ConfiguracoesNFe().Geral().VersaoDF != codes::TnfeVersaoDF::ve400) {
        Servico = UrlWsdl() + QStringLiteral("CadConsultaCadastro2");
        SoapAction = Servico;
        return;
    }
    if (Servico.isEmpty())
        Servico = UrlWsdl() + QStringLiteral("CadConsultaCadastro4");
    // Built on Servico, so it must come after the default above.
    if (SoapAction.isEmpty())
        SoapAction = Servico + QStringLiteral("/consultaCadastro");
}

void TNFeConsultaCadastro::DefinirDadosMsg()
{
    TConsCad pedido;
    AplicarOpcoesGerador(pedido.Gerador.Opcoes);
    pedido.UF = UF.trimmed().toUpper().toStdString();
    pedido.IE = m_ie.toStdString();
    pedido.CNPJ = m_cnpj.toStdString();
    pedido.CPF = m_cpf.toStdString();
    // The registry layout has one version whatever the service's.
    pedido.Versao = "2.00";
    pedido.GerarXML();
    DadosMsg = QByteArray::fromStdString(pedido.Gerador.ArquivoFormatoXML);
    // Goes together with the body element set in PrepararServico; both depend on mtEm400 and must
    // change together.
    if (mtEm400())
        DadosMsg = "<nfeDadosMsg>" + DadosMsg + "</nfeDadosMsg>";
}

QString TNFeConsultaCadastro::CabecalhoUF() const
{
    return QStringLiteral("<cUF>")
           + QString::number(xml::UFParaCodigo(UF.trimmed().toUpper().toStdString()))
           + QStringLiteral("</cUF>");
}

bool TNFeConsultaCadastro::TratarResposta()
{
    for (const char *elemento :
         {"consultaCadastro2Result", "nfeResultMsg", "consultaCadastro4Result"}) {
        // The names are tried in order and the first with content wins; if none has any, RetWS is
        // empty when ConferirResposta runs.
        RetWS = ConteudoDoElemento(RetornoWS, QString::fromLatin1(elemento));
        if (!RetWS.isEmpty())
            break;
    }
    ConferirResposta();
    // A new object keeps the entries of an earlier reply out; references taken from RetConsCad()
    // before this point no longer hold.
    m_retConsCad = std::make_unique<TRetConsCad>();
    m_retConsCad->Leitor.Arquivo = SemReferencias(RetWS).toStdString();
    m_retConsCad->LerXML();
    versao = QString::fromStdString(m_retConsCad->versao);
    verAplic = QString::fromStdString(m_retConsCad->verAplic);
    cStat = m_retConsCad->cStat;
    xMotivo = QString::fromStdString(m_retConsCad->xMotivo);
    DhCons = m_retConsCad->dhCons;
    cUF = m_retConsCad->cUF;
    Msg = xMotivo;
    return cStat == 111 || cStat == 112;
}

void TNFeConsultaCadastro::EncerrarServico()
{
    TNFeWebService::EncerrarServico();
    // Empty when PrepararServico has not run, and then BodyElement stays as it is.
    if (!m_bodyElementInicial.isEmpty())
        BodyElement = m_bodyElementInicial;
}

QString TNFeConsultaCadastro::TextoLog() const
{
    const QString fim = QStringLiteral("\r\n");
    return QStringLiteral("Versão Layout: %1 ").arg(versao) + fim
           + QStringLiteral("Versão Aplicativo: %1 ").arg(verAplic) + fim
           + QStringLiteral("Status Código: %1 ").arg(cStat) + fim
           + QStringLiteral("Status Descrição: %1 ").arg(xMotivo) + fim
           + QStringLiteral("UF: %1 ").arg(QString::fromStdString(codes::CUFtoUF(cUF))) + fim
           + QStringLiteral("Consulta: %1 ").arg(DataHoraLog(DhCons)) + fim;
}

QString TNFeConsultaCadastro::TextoErro(const std::exception &) const
{
    return QStringLiteral("WebService Consulta Cadastro:\r\n- Inativo ou Inoperante tente "
                          "novamente.");
}

} // namespace kd::nfe::services
