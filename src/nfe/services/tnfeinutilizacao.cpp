/*
 * Voids a range of invoice numbers: builds and signs the request, reads the answer, and keeps a
 * granted voiding as one combined XML document. Inutiliza is the entry point; it checks the CNPJ,
 * fills the request fields and runs the inherited Executar. DefinirURL must come before the other
 * steps, because it sets VersaoServico, which the request and the combined document both carry,
 * and the address fields that DefinirServicoEAction completes. DefinirDadosMsg leaves the ID that
 * names the files, and m_pedidoRecusado tells TextoErro whether the failure came before sending.
 */
#include "nfe/services/tnfeinutilizacao.h"

#include "nfe/model/voiding/tinutnfe.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/twebservices.h"

namespace kd::nfe::services {

namespace {

// Compares with '0' to '9' because QChar::isDigit would also accept digits of other scripts.
// "12.345/0001" gives "123450001"; text without digits gives an empty string.
QString somenteDigitos(const QString &texto)
{
    QString digitos;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    return digitos;
}

// The element as it stands inside another document: without an XML declaration.
QByteArray semDeclaracao(QByteArray xml)
{
    xml = xml.trimmed();
    if (xml.startsWith("<?xml")) {
        const qsizetype fim = xml.indexOf("?>");
        // A declaration that is never closed leaves the text as it is; the 2 skips the "?>"
        // itself.
        if (fim >= 0)
            xml = xml.mid(fim + 2).trimmed();
    }
    return xml;
}

} // namespace

TNFeInutilizacao::TNFeInutilizacao(TFisNFe &owner)
    : TNFeWebService(owner)
{
}

bool TNFeInutilizacao::setJustificativa(const QString &value)
{
    // Trimmed before both tests, so padding spaces cannot make up the minimum length: ten letters
    // and ten blanks count as 10 and are refused.
    const QString texto = value.trimmed();
    if (texto.isEmpty()) {
        LevantarErro(QStringLiteral("Informar uma Justificativa para Inutilização de numeração "
                                    "da Nota Fiscal Eletronica"));
        // Reached when LevantarErro returns instead of raising. The previous m_justificativa stays
        // in place, so callers must stop on false.
        return false;
    }
    if (texto.size() < 15) {
        LevantarErro(QStringLiteral("A Justificativa para Inutilização de numeração da Nota "
                                    "Fiscal Eletronica deve ter no minimo 15 caracteres"));
        return false;
    }
    m_justificativa = texto;
    return true;
}

QString TNFeInutilizacao::PastaInutilizacao()
{
    TArquivosConfNFe &arquivos = FisNFe().Configuracoes().Arquivos();
    return arquivos.GetPathInu(arquivos.SepararPorCNPJ ? CNPJ : QString());
}

void TNFeInutilizacao::Clear()
{
    // The base reset runs first so that the values set below survive it. The request fields (CNPJ,
    // year, series, range, justification) are not reset here, since Inutiliza fills them before
    // calling Executar.
    TNFeWebService::Clear();
    Status = codes::TStatusFisNFe::stNFeInutilizacao;
    Layout = codes::TLayOut::LayNfeInutilizacao;
    ArqEnv = QStringLiteral("ped-inu");
    ArqResp = QStringLiteral("inu");
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    cUF = ConfiguracoesNFe().WebServices().UFCodigo();
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    dhRecbto = {};
    Protocolo.clear();
    XML_ProcInutNFe.clear();
    m_pedidoRecusado = false;
}

void TNFeInutilizacao::DefinirURL()
{
    bool ok = false;
    const codes::TnfeModeloDF modelo = codes::StrToModeloDF(ok, std::to_string(Modelo));
    if (!ok)
        throw EFisNFeException("Modelo Inválido: " + std::to_string(Modelo));
    const TConfiguracoesNFe &cfg = ConfiguracoesNFe();
    double versaoServico = codes::VersaoDFToDbl(cfg.Geral().VersaoDF);
    // Emptied so that the isEmpty tests in DefinirServicoEAction see what this lookup supplied and
    // not a value from an earlier run.
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    FisNFe().TFisDFe::LerServicoDeParams(QString::fromStdString(codes::ModeloDFToPrefixo(modelo)),
                                         cfg.WebServices().UF(), cfg.WebServices().Ambiente,
                                         QString::fromStdString(codes::LayOutToServico(Layout)),
                                         versaoServico, URL, Servico, SoapAction);
    // Two fixed decimals, with a point in any locale: 4.0 becomes "4.00".
    VersaoServico = QString::number(versaoServico, 'f', 2);
}

void TNFeInutilizacao::DefinirServicoEAction()
{
    const TConfiguracoesNFe &cfg = ConfiguracoesNFe();
    using codes::TnfeVersaoDF;
    // In 4.00 the names found by the lookup win and the built ones only fill gaps; SoapAction is
    // derived from Servico, so Servico has to be settled first.
    if (cfg.Geral().VersaoDF == TnfeVersaoDF::ve400) {
        if (Servico.isEmpty())
            Servico = UrlWsdl() + QStringLiteral("NFeInutilizacao4");
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/nfeInutilizacaoNF");
        return;
    }
    // All four conditions must hold. The same state with model 65, another layout or a contingency
    // emission falls through to NfeInutilizacao2.
    const bool bahia = cfg.WebServices().UFCodigo() == 29 && Modelo == 55
                       && cfg.Geral().VersaoDF == TnfeVersaoDF::ve310
                       && cfg.Geral().FormaEmissao == codes::TnfeTipoEmissao::teNormal;
    if (bahia) {
        if (Servico.isEmpty())
            Servico = UrlWsdl() + QStringLiteral("NfeInutilizacao");
        SoapAction = Servico + QStringLiteral("/NfeInutilizacao");
        return;
    }
    Servico = UrlWsdl() + QStringLiteral("NfeInutilizacao2");
    SoapAction = Servico;
}

void TNFeInutilizacao::DefinirDadosMsg()
{
    const TConfiguracoesNFe &cfg = ConfiguracoesNFe();
    voiding::TinutNFe pedido;
    AplicarOpcoesGerador(pedido.Gerador.Opcoes);
    pedido.tpAmb = cfg.WebServices().Ambiente;
    pedido.cUF = cfg.WebServices().UFCodigo();
    pedido.ano = Ano;
    pedido.CNPJ = CNPJ.toStdString();
    pedido.modelo = Modelo;
    pedido.serie = Serie;
    pedido.nNFIni = NumeroInicial;
    pedido.nNFFin = NumeroFinal;
    pedido.xJust = m_justificativa.toStdString();
    pedido.Versao = VersaoServico.toStdString();
    const bool semAlertas = pedido.GerarXML();
    // Copied before the alerts are looked at, so PrefixoArquivo has the ID of a refused request
    // too.
    ID = QString::fromStdString(pedido.ID);
    // A request the writer found faults in is never signed nor sent.
    if (!semAlertas) {
        m_pedidoRecusado = true;
        std::string alertas;
        for (const std::string &a : pedido.Gerador.ListaDeAlertas)
            alertas += a + "\r\n";
        throw EFisNFeException(alertas);
    }
    // Set ahead of the signing and lowered only once it returns. If AssinarMensagem throws, the
    // flag stays up and TextoErro says that nothing was sent.
    m_pedidoRecusado = true;
    AssinarMensagem(QByteArray::fromStdString(pedido.Gerador.ArquivoFormatoXML),
                    QStringLiteral("inutNFe"), QStringLiteral("infInut"),
                    QStringLiteral("Falha ao assinar Inutilização Nota Fiscal Eletrônica "));
    m_pedidoRecusado = false;
}

bool TNFeInutilizacao::TratarResposta()
{
    // The result element differs between service versions; the names are tried in order and the
    // first with content wins.
    for (const char *elemento :
         {"nfeInutilizacaoNF2Result", "nfeInutilizacaoNFResult", "nfeResultMsg"}) {
        RetWS = ConteudoDoElemento(RetornoWS, QString::fromLatin1(elemento));
        if (!RetWS.isEmpty())
            break;
    }
    ConferirResposta();

    voiding::TRetInutNFe retorno;
    retorno.Leitor.Arquivo = SemReferencias(RetWS).toStdString();
    retorno.LerXml();
    versao = QString::fromStdString(retorno.versao);
    TpAmb = retorno.tpAmb;
    verAplic = QString::fromStdString(retorno.verAplic);
    cStat = retorno.cStat;
    xMotivo = QString::fromStdString(retorno.xMotivo);
    cUF = retorno.cUF;
    dhRecbto = retorno.dhRecbto;
    Protocolo = QString::fromStdString(retorno.nProt);
    Msg = xMotivo;

    if (cStat == 102 || cStat == 563) {
        // Both parts lose their declaration because XML allows one only at the very start of a
        // document. DadosMsg must still hold the request that was sent.
        XML_ProcInutNFe = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\""
                          + VersaoServico.toUtf8() + "\" xmlns=\""
                          + FisNFe().GetNameSpaceURI().toUtf8() + "\">" + semDeclaracao(DadosMsg)
                          + semDeclaracao(RetWS) + "</ProcInutNFe>";
        const QString nome = PrefixoArquivo() + QStringLiteral("-procInutNFe.xml");
        const QString pasta = PastaInutilizacao();
        // Set even when saving is switched off, so a filled NomeArquivo does not prove that the
        // file exists.
        NomeArquivo = pasta + QLatin1Char('/') + nome;
        if (ConfiguracoesNFe().Arquivos().Salvar)
            FisNFe().Gravar(nome, XML_ProcInutNFe, pasta, true);
        // The component keeps the granted voiding for its printout.
        FisNFe().InutNFe().LerXMLFromString(XML_ProcInutNFe.toStdString());
    }
    return cStat == 102;
}

QString TNFeInutilizacao::TextoLog() const
{
    const QString fim = QStringLiteral("\r\n");
    // Each value goes into its own literal before the pieces are joined, so a "%1" inside the
    // server's text is not taken for a placeholder by a later arg.
    return QStringLiteral("Versão Layout: %1 ").arg(versao) + fim
           + QStringLiteral("Ambiente: %1 ")
                 .arg(QString::fromStdString(codes::TipoAmbienteToStr(TpAmb)))
           + fim + QStringLiteral("Versão Aplicativo: %1 ").arg(verAplic) + fim
           + QStringLiteral("Status Código: %1 ").arg(cStat) + fim
           + QStringLiteral("Status Descrição: %1 ").arg(xMotivo) + fim
           + QStringLiteral("UF: %1 ").arg(QString::fromStdString(codes::CUFtoUF(cUF))) + fim
           + QStringLiteral("Recebimento: %1 ").arg(DataHoraLog(dhRecbto)) + fim;
}

// The exception is ignored: the flag alone separates a request stopped before sending from a
// failure of the service.
QString TNFeInutilizacao::TextoErro(const std::exception &) const
{
    if (m_pedidoRecusado)
        return QStringLiteral("Inutilização não enviada:");
    return QStringLiteral("WebService Inutilização:\r\n- Inativo ou Inoperante tente novamente.");
}

QString TNFeInutilizacao::PrefixoArquivo() const
{
    return somenteDigitos(ID.trimmed());
}

bool TWebServices::Inutiliza(const QString &CNPJ, const QString &AJustificativa, int Ano,
                             int Modelo, int Serie, int NumeroInicial, int NumeroFinal)
{
    // Reduced to digits first, so a CNPJ typed with dots, slash and dash is accepted, and the
    // digits are what the request and the folder name receive.
    const QString digitos = somenteDigitos(CNPJ);
    if (!xml::CNPJouCPFValido(digitos.toStdString()))
        throw EFisNFeException("CNPJ: " + digitos.toStdString() + ", inválido.");
    TNFeInutilizacao &inut = *m_inutilizacao;
    inut.CNPJ = digitos;
    inut.Modelo = Modelo;
    inut.Serie = Serie;
    inut.Ano = Ano;
    inut.NumeroInicial = NumeroInicial;
    inut.NumeroFinal = NumeroFinal;
    // A refusal the log hook handled sends nothing.
    if (!inut.setJustificativa(AJustificativa))
        return false;
    if (!inut.Executar()) {
        // Any answer other than 102 ends here, 563 included, although TratarResposta has by then
        // built and loaded the document for 563.
        inut.LevantarErro(inut.Msg);
        return false;
    }
    return true;
}

} // namespace kd::nfe::services
