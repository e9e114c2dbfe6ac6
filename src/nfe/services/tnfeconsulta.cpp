/*
 * Asks the tax authority for the situation of one access key and brings the answer into the
 * matching loaded note. The key is set first and survives Clear; the address step then settles
 * environment, state and version, which the request message reads. The reply handler fills the
 * public fields, decides whether a cancellation or the authorisation supplies the protocol, and
 * updates the note's protocol data and XML. Where the settings ask for it, the note and the events
 * found in the reply are written to disk, each event as a document of its own.
 */
#include "nfe/services/tnfeconsulta.h"

#include "nfe/model/codes/nfeeventcodes.h"
#include "nfe/model/notes/notafiscal.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/model/xml/tprocnfe.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/tnferecepcao.h"

#include <QDateTime>

namespace kd::nfe::services {

namespace {

std::string apenasDigitos(const std::string &texto)
{
    return xml::detail::somenteNumeros(texto);
}

// A null date becomes the current moment, so a folder can still be chosen from it.
QDateTime comoQDateTime(const document::DateTime &d)
{
    if (d.isNull())
        return QDateTime::currentDateTime();
    return QDateTime(QDate(d.year(), d.month(), d.day()), QTime(d.hour(), d.minute(), d.second()));
}

// 110111 is the cancellation event and 110112 the cancellation by substitution.
bool eventoCancela(const std::string &codigo)
{
    return codigo == "110111" || codigo == "110112";
}

// Takes the text between the first opening tag and the last closing tag of that name, so
// attributes are dropped and inner elements stay whole. The opening tag is matched by its
// beginning only, so a longer name with the same start matches too. A missing tag gives an empty
// text.
std::string conteudoDoElemento(const std::string &texto, const std::string &nome)
{
    const auto a = texto.find("<" + nome);
    if (a == std::string::npos)
        return {};
    const auto inicio = texto.find('>', a);
    const auto fim = texto.rfind("</" + nome + ">");
    if (inicio == std::string::npos || fim == std::string::npos || fim <= inicio)
        return {};
    return texto.substr(inicio + 1, fim - inicio - 1);
}

} // namespace

TNFeConsulta::TNFeConsulta(TFisNFe &owner)
    : TNFeWebService(owner)
{
}

// Keeps only the digits and validates them before storing, so a rejected key throws and leaves the
// earlier one in place. An unchanged value returns at once without a new check.
void TNFeConsulta::setNFeChave(const QString &value)
{
    if (value == m_chave)
        return;
    const std::string digitos = apenasDigitos(value.toStdString());
    if (!xml::ValidarChaveAcesso(digitos))
        throw EFisNFeException("Chave \"" + value.toStdString() + "\" inválida.");
    m_chave = QString::fromStdString(digitos);
}

// Resets what belongs to a reply. The key and ExtrairEventos are left alone, which is why callers
// can set them before this call.
void TNFeConsulta::Clear()
{
    TNFeWebService::Clear();
    Status = codes::TStatusFisNFe::stNFeConsulta;
    Layout = codes::TLayOut::LayNfeConsulta;
    ArqEnv = QStringLiteral("ped-sit");
    ArqResp = QStringLiteral("sit");
    Protocolo.clear();
    DhRecbto = {};
    XMotivo.clear();
    versao.clear();
    verAplic.clear();
    cStat = 0;
    RetNFeDFe.clear();
    protNFe = {};
    retCancNFe = {};
    procEventoNFe.clear();
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    cUF = ConfiguracoesNFe().WebServices().UFCodigo();
}

void TNFeConsulta::DefinirURL()
{
    const TConfiguracoesNFe &cfg = ConfiguracoesNFe();
    const codes::TnfeModeloDF modelo = ModeloPelaChave(m_chave);
    // The state comes from the key itself, not from the configuration, so a note of another state
    // is asked of its own authority.
    cUF = xml::UFDaChave(m_chave.toStdString());
    notes::TNotasFiscais &notas = FisNFe().NotasFiscais();
    // The first loaded note decides the environment; the configured one counts only when no note
    // is loaded.
    TpAmb = notas.Count() > 0 ? notas[0].NFe().Ide.tpAmb : cfg.WebServices().Ambiente;
    QString autoridade;
    switch (cfg.Geral().FormaEmissao) {
    case codes::TnfeTipoEmissao::teSVCAN:
        autoridade = QStringLiteral("SVC-AN");
        break;
    case codes::TnfeTipoEmissao::teSVCRS:
        autoridade = QStringLiteral("SVC-RS");
        break;
    default:
        autoridade = QString::fromStdString(codes::CUFtoUF(cUF));
        break;
    }
    // This local hides the member of the same name, which holds the version of the reply.
    double versao = codes::VersaoDFToDbl(cfg.Geral().VersaoDF);
    // Emptied first, so that no address of an earlier query is left behind; DefinirServicoEAction
    // fills in a service or action that is still empty.
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    FisNFe().TFisDFe::LerServicoDeParams(
        QString::fromStdString(codes::ModeloDFToPrefixo(modelo)), autoridade, TpAmb,
        QString::fromStdString(codes::LayOutToServico(Layout)), versao, URL, Servico, SoapAction);
    VersaoServico = QString::number(versao, 'f', 2);
}

// From layout 4.00 on, names already found are kept and only gaps are filled. For older layouts
// both names are always overwritten.
void TNFeConsulta::DefinirServicoEAction()
{
    const TConfiguracoesNFe &cfg = ConfiguracoesNFe();
    using codes::TnfeVersaoDF;
    if (cfg.Geral().VersaoDF >= TnfeVersaoDF::ve400) {
        if (Servico.isEmpty())
            Servico = UrlWsdl() + QStringLiteral("NFeConsultaProtocolo4");
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/nfeConsultaNF");
        return;
    }
    // State 29 has a service name of its own, but only for model NF-e, layout 3.10 and normal
    // emission together; if one condition fails, the usual name applies.
    const bool bahia = cfg.WebServices().UFCodigo() == 29
                       && cfg.Geral().ModeloDF() == codes::TnfeModeloDF::moNFe
                       && cfg.Geral().VersaoDF == TnfeVersaoDF::ve310
                       && cfg.Geral().FormaEmissao == codes::TnfeTipoEmissao::teNormal;
    Servico = UrlWsdl() + (bahia ? QStringLiteral("NfeConsulta") : QStringLiteral("NfeConsulta2"));
    SoapAction = Servico;
}

// Uses TpAmb and VersaoServico, so the address has to be settled before the message is built.
void TNFeConsulta::DefinirDadosMsg()
{
    TConsSitNFe pedido;
    AplicarOpcoesGerador(pedido.Gerador.Opcoes);
    pedido.tpAmb = TpAmb;
    pedido.chNFe = m_chave.toStdString();
    pedido.Versao = VersaoServico.toStdString();
    pedido.GerarXML();
    DadosMsg = QByteArray::fromStdString(pedido.Gerador.ArquivoFormatoXML);
}

QString TNFeConsulta::CabecalhoUF() const
{
    return QStringLiteral("<cUF>") + QString::number(cUF) + QStringLiteral("</cUF>");
}

// Returns false when the status is neither processed nor cancelled; the reply fields are filled
// even then. A key that matches no loaded note still counts as success, but changes no note and
// saves nothing.
bool TNFeConsulta::TratarResposta()
{
    // The wrapping element differs between services, so the names are tried in turn and the first
    // with content is used.
    for (const char *elemento : {"NfeConsultaNF2Result", "NfeConsultaNFResult", "nfeResultMsg"}) {
        RetWS = ConteudoDoElemento(RetornoWS, QString::fromLatin1(elemento));
        if (!RetWS.isEmpty())
            break;
    }
    ConferirResposta();

    TRetConsSitNFe r;
    const std::string resposta = SemReferencias(RetWS).toStdString();
    r.Leitor.Arquivo = resposta;
    r.LerXml();
    versao = QString::fromStdString(r.versao);
    TpAmb = r.tpAmb;
    verAplic = QString::fromStdString(r.verAplic);
    cStat = r.cStat;
    XMotivo = QString::fromStdString(r.xMotivo);
    cUF = r.cUF;
    Msg = XMotivo;

    // Set once a cancellation has supplied protocol and date, so that the authorisation further
    // down does not overwrite them.
    bool conhecida = false;
    if (r.retCancNFe.cStat > 0) {
        retCancNFe = r.retCancNFe;
        retCancNFe.versao = r.versao;
        Protocolo = QString::fromStdString(retCancNFe.nProt);
        DhRecbto = retCancNFe.dhRecbto;
        Msg = XMotivo;
        conhecida = true;
    }
    protNFe = r.protNFe;
    if (protNFe.Versao.empty())
        protNFe.Versao = r.versao;
    if (!r.procEventoNFe.empty()) {
        procEventoNFe = r.procEventoNFe;
        // The last cancelling registration wins.
        for (const TEventoDaSituacao &ev : procEventoNFe) {
            // The type the authority registered decides; the event's own type is used only when
            // that one is empty.
            if (eventoCancela(ev.tpEventoRegistrado.empty() ? ev.tpEvento
                                                            : ev.tpEventoRegistrado)) {
                Protocolo = QString::fromStdString(ev.nProt);
                DhRecbto = ev.dhRegEvento;
                Msg = QString::fromStdString(ev.xMotivo);
                conhecida = true;
            }
        }
    }
    if (!conhecida && !protNFe.nProt.empty()) {
        Protocolo = QString::fromStdString(protNFe.nProt);
        DhRecbto = protNFe.dhRecbto;
        Msg = QString::fromStdString(protNFe.xMotivo);
    }

    const bool resultado = TFisNFe::CstatProcessado(cStat) || TFisNFe::CstatCancelada(cStat);
    if (!resultado)
        return false;

    const TConfiguracoesNFe &cfg = ConfiguracoesNFe();
    std::string eventos;
    {
        // Cuts the raw text from the first event to the end of the reply, so all events stay
        // together in one piece.
        const auto a = resposta.find("<procEventoNFe");
        const auto b = resposta.find("</retConsSitNFe");
        if (a != std::string::npos && b != std::string::npos && b > a)
            eventos = resposta.substr(a, b - a);
    }
    notes::TNotasFiscais &notas = FisNFe().NotasFiscais();
    if (notas.Count() == 0) {
        if (ExtrairEventos && cfg.Arquivos().Salvar && !eventos.empty())
            SalvarEventosDaConsulta(eventos);
        return true;
    }
    notes::NotaFiscal *nota = nullptr;
    // The loop also ends as soon as a note is found, so the first match is used.
    for (int i = 0; i < notas.Count() && !nota; ++i)
        if (QString::fromStdString(notas[i].NumID()) == m_chave)
            nota = &notas[i];
    if (!nota)
        return true;

    const bool cancelada = TFisNFe::CstatCancelada(cStat);
    // The order of these tests matters. A protocol in the reply asks for an update, a cancelled
    // note without the setting withdraws it, and a protocol whose own status is processed restores
    // it. Such a cancelled note is then updated from its authorisation protocol, in the second
    // branch below.
    bool atualizar = !r.XMLprotNFe.empty();
    if (cancelada && !cfg.Geral().AtualizarXMLCancelado)
        atualizar = false;
    if (TFisNFe::CstatProcessado(protNFe.cStat))
        atualizar = true;

    auto maiusculas = [](std::string s) {
        // The cast keeps bytes above 127 from reaching toupper as negative values, which is
        // undefined.
        for (char &c : s)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    // Compared only when both sides have a digest. The exception comes before the note is touched,
    // so its protocol data stays as it was.
    if (cfg.Geral().ValidarDigest && !protNFe.digVal.empty()
        && !nota->NFe().signature.DigestValue.empty()
        && maiusculas(protNFe.digVal) != maiusculas(nota->NFe().signature.DigestValue))
        throw EFisNFeException("DigestValue do documento " + nota->NumID() + " não confere.");

    document::TProcNFe &proc = nota->NFe().procNFe;
    // Written even when no update follows; the protocol branch below replaces it with the
    // protocol's own status.
    proc.cStat = cStat;
    if (atualizar) {
        // Protocol number and date are here those of the cancellation, chosen above, while digest
        // and version remain those of the authorisation. The XML is then generated anew from these
        // fields.
        if (cancelada && cfg.Geral().AtualizarXMLCancelado) {
            proc.tpAmb = TpAmb;
            proc.verAplic = r.verAplic;
            proc.chNFe = m_chave.toStdString();
            proc.dhRecbto = DhRecbto;
            proc.nProt = Protocolo.toStdString();
            proc.digVal = protNFe.digVal;
            proc.cStat = cStat;
            proc.xMotivo = r.xMotivo;
            proc.Versao = protNFe.Versao;
            nota->GerarXML();
        } else {
            proc.tpAmb = protNFe.tpAmb;
            proc.verAplic = protNFe.verAplic;
            proc.chNFe = protNFe.chNFe;
            proc.dhRecbto = protNFe.dhRecbto;
            proc.nProt = protNFe.nProt;
            proc.digVal = protNFe.digVal;
            proc.cStat = protNFe.cStat;
            proc.xMotivo = protNFe.xMotivo;
            proc.Versao = protNFe.Versao;
            proc.cMsg = protNFe.cMsg;
            proc.xMsg = protNFe.xMsg;
            xml::TProcNFe escritor;
            AplicarOpcoesGerador(escritor.Gerador.Opcoes);
            std::string original = nota->XMLOriginal();
            // The note goes inside a new document, where a second XML declaration would be
            // malformed, so it is cut off.
            if (original.rfind("<?xml", 0) == 0)
                original = original.substr(original.find("?>") + 2);
            escritor.XML_NFe = original;
            std::string prot = r.XMLprotNFe;
            std::replace(prot.begin(), prot.end(), '\'', '"');
            escritor.XML_prot = prot;
            escritor.Versao = protNFe.Versao.empty() ? VersaoServico.toStdString()
                                                     : protNFe.Versao;
            // The note's XML is replaced only when writing succeeds; otherwise the earlier text
            // stays.
            if (escritor.GerarXML())
                nota->setXMLOriginal(escritor.Gerador.ArquivoFormatoXML);
        }
    }

    RetNFeDFe.clear();
    // Joins note and events in one document. It reads the note's XML after the update above, so
    // the new protocol is included; without events the text stays empty and no such file is
    // written.
    if (!eventos.empty()) {
        const std::string v = versao.toStdString();
        RetNFeDFe = QString::fromStdString(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe><procNFe versao=\"" + v + "\">"
            + conteudoDoElemento(nota->XMLOriginal(), "nfeProc")
            + "</procNFe><procEventoNFe versao=\"" + v + "\">" + eventos
            + "</procEventoNFe></NFeDFe>");
    }

    // Runs last, because it saves the XML and the joined document produced above. The folder
    // follows the issue date or today's date, as configured.
    if (atualizar && cfg.Arquivos().Salvar) {
        const document::TNFe &nfe = nota->NFe();
        const QDateTime data = cfg.Arquivos().EmissaoPathNFe ? comoQDateTime(nfe.Ide.dEmi)
                                                             : QDateTime::currentDateTime();
        QString pasta = FisNFe().Configuracoes().Arquivos().GetPathNFe(
            data, QString::fromStdString(nfe.Emit.CNPJCPF), QString::fromStdString(nfe.Emit.IE),
            nfe.Ide.modelo);
        if (!pasta.endsWith(QLatin1Char('/')))
            pasta += QLatin1Char('/');
        if (!RetNFeDFe.isEmpty())
            FisNFe().Gravar(m_chave + QStringLiteral("-NFeDFe.xml"), RetNFeDFe.toUtf8(), pasta);
        SalvarNotaAutorizada(FisNFe(), *nota);
        if (ExtrairEventos && !eventos.empty())
            SalvarEventosDaConsulta(eventos);
    }
    return true;
}

namespace {

// The versao of the piece's procEventoNFe, else of its evento; "1.00" when neither has one.
std::string versaoDoEvento(const std::string &peca)
{
    // The outer element is asked first. A missing or unusable version there moves the search on to
    // the inner one.
    for (const char *elemento : {"<procEventoNFe", "<evento"}) {
        const auto inicio = peca.find(elemento);
        if (inicio == std::string::npos)
            continue;
        // Only the opening tag is searched, so a version further inside the element is not taken
        // for this one.
        const std::string marca = peca.substr(inicio, peca.find('>', inicio) - inicio);
        const auto atributo = marca.find("versao=");
        // The name with its equals sign takes 7 characters, the quote stands at offset 7 and the
        // value starts at 8. For versao="1.00" the four characters from offset 8 are read.
        if (atributo == std::string::npos || atributo + 8 > marca.size())
            continue;
        const char aspas = marca[atributo + 7];
        const auto fim = marca.find(aspas, atributo + 8);
        const std::string v = fim == std::string::npos
                                  ? std::string()
                                  : marca.substr(atributo + 8, fim - atributo - 8);
        // The value goes into a new document unescaped, so only up to five digits and dots are let
        // through.
        if (!v.empty() && v.size() <= 5 && v.find_first_not_of("0123456789.") == std::string::npos)
            return v;
    }
    return "1.00";
}

} // namespace

// Each turn cuts off one complete event and keeps the rest, so the loop shrinks the text until it
// ends; an event without its closing tag stops it.
void TNFeConsulta::SalvarEventosDaConsulta(const std::string &eventos)
{
    std::string texto = eventos;
    const std::string fimTag = "</procEventoNFe>";
    while (!texto.empty()) {
        const auto a = texto.find("<procEventoNFe");
        const auto b = texto.find(fimTag, a == std::string::npos ? 0 : a);
        if (a == std::string::npos || b == std::string::npos)
            break;
        const std::string peca = texto.substr(a, b + fimTag.size() - a);
        texto = texto.substr(b + fimTag.size());

        // The event keeps its own layout version, not the version of the reply it came in.
        const std::string documento = "<procEventoNFe versao=\"" + versaoDoEvento(peca)
                                      + "\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                      + conteudoDoElemento(peca, "procEventoNFe")
                                      + "</procEventoNFe>";
        // A name from the reply keeps only its digits: no folder can be reached through it.
        std::string nome;
        const auto id = documento.find("Id=");
        if (id != std::string::npos) {
            // Skips six characters, Id= with its quote and the letters ID, and takes up to 52
            // digits: event type 6, access key 44, sequence 2. A shorter identifier ends at its
            // closing quote.
            std::string identificador = documento.substr(id + 6, 52);
            identificador = identificador.substr(0, identificador.find('"'));
            nome = apenasDigitos(identificador);
        }
        // Without a usable identifier the current time names the file.
        if (nome.empty())
            nome = FisNFe().Agora().toString(QStringLiteral("yyyyMMddhhmmss")).toStdString();

        xml::TLeitor leitor;
        leitor.Arquivo = peca;
        leitor.Grupo = peca;
        bool ok = false;
        // Event type and CNPJ, read from the piece itself, choose the folder, so events of one
        // reply may land in different places.
        const auto tipo = codes::StrToTpEvento(
            ok, leitor.rCampo(codes::TnfeTipoCampo::tcStr, "tpEvento").AsString());
        const QString cnpj = QString::fromStdString(
            leitor.rCampo(codes::TnfeTipoCampo::tcStr, "CNPJ").AsString());
        QString pasta = FisNFe().Configuracoes().Arquivos().GetPathEvento(tipo, cnpj);
        if (!pasta.endsWith(QLatin1Char('/')))
            pasta += QLatin1Char('/');
        FisNFe().Gravar(QString::fromStdString(nome) + QStringLiteral("-procEventoNFe.xml"),
                        QByteArray::fromStdString(documento), pasta);
    }
}

// Each value is put into its own line before the lines are joined, so a percent sign in the
// reply's text is not taken for a placeholder.
QString TNFeConsulta::TextoLog() const
{
    const QString f = QStringLiteral("\r\n");
    return QStringLiteral("Versão Layout: %1 ").arg(versao) + f
           + QStringLiteral("Identificador: %1 ").arg(m_chave) + f
           + QStringLiteral("Ambiente: %1 ")
                 .arg(QString::fromStdString(codes::TipoAmbienteToStr(TpAmb)))
           + f + QStringLiteral("Versão Aplicativo: %1 ").arg(verAplic) + f
           + QStringLiteral("Status Código: %1 ").arg(cStat) + f
           + QStringLiteral("Status Descrição: %1 ").arg(XMotivo) + f
           + QStringLiteral("UF: %1 ").arg(QString::fromStdString(codes::CUFtoUF(cUF))) + f
           + QStringLiteral("Chave Acesso: %1 ").arg(m_chave) + f
           + QStringLiteral("Recebimento: %1 ").arg(DataHoraLog(DhRecbto)) + f
           + QStringLiteral("Protocolo: %1 ").arg(Protocolo) + f
           + QStringLiteral("Digest Value: %1 ").arg(QString::fromStdString(protNFe.digVal)) + f;
}

// The text is the same for every failure; the exception's own message is not included.
QString TNFeConsulta::TextoErro(const std::exception &) const
{
    return QStringLiteral("WebService Consulta:\r\n- Inativo ou Inoperante tente novamente.");
}

QString TNFeConsulta::PrefixoArquivo() const
{
    return m_chave;
}

} // namespace kd::nfe::services
