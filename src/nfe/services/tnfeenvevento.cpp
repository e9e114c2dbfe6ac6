/*
 * Sends the component's events as one signed lot and brings each answer back to the event it
 * belongs to. DefinirURL reads the environment, authority and layout off the first event, and
 * DefinirDadosMsg builds, signs and validates the message from a copy of the lot. TratarResposta
 * pairs the registrations with the events and joins pieces of DadosMsg and RetWS into the stored
 * documents, so both texts must still be those of the same call. The event list must keep its
 * order between sending and reading, because an event's position is used to find its XML in the
 * message sent.
 */
#include "nfe/services/tnfeenvevento.h"

#include "nfe/model/events/teventonfe.h"
#include "nfe/model/events/tretevento.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/model/xml/tleitor.h"
#include "nfe/services/schemarefusal.h"
#include "nfe/services/tfisnfe.h"

namespace kd::nfe::services {

using codes::TnfeTpEvento;
using codes::TSchemaNFe;

namespace {

const QString QuebraEvento = QStringLiteral("\r\n");

// Decides in TratarResposta whether a document is built; for other codes the event gets the status
// fields and an empty XML.
bool registrado(int cStat)
{
    return cStat == 135 || cStat == 136 || cStat == 155;
}

// From "<evento " to the end of its "</evento>", each in order.
std::vector<std::string> elementosEvento(const std::string &lote)
{
    std::vector<std::string> lista;
    const std::string fim = "</evento>";
    std::size_t de = 0;
    while (true) {
        // The space after the name keeps out elements whose names merely begin with it. An element
        // without an end tag stops the scan and is left out.
        const auto a = lote.find("<evento ", de);
        if (a == std::string::npos)
            break;
        const auto b = lote.find(fim, a);
        if (b == std::string::npos)
            break;
        lista.push_back(lote.substr(a, b + fim.size() - a));
        // Continues after the end tag just found, so the same event is not taken twice.
        de = b + fim.size();
    }
    return lista;
}

// What lies between the start tag of the element and its end tag.
std::string conteudoDoDetalhe(const std::string &evento)
{
    const auto a = evento.find("<detEvento");
    if (a == std::string::npos)
        return {};
    const auto inicio = evento.find('>', a);
    // If the start tag has no closing bracket, this search begins at npos and fails too; the test
    // below catches both. From <detEvento versao="1.00"><x>1</x></detEvento> the result is
    // <x>1</x>.
    const auto fim = evento.find("</detEvento>", inicio);
    if (inicio == std::string::npos || fim == std::string::npos)
        return {};
    return evento.substr(inicio + 1, fim - inicio - 1);
}

QString digitosDe(const std::string &texto)
{
    // Drops the letters in front of an identifier: "ID123" gives "123".
    return QString::fromStdString(xml::detail::somenteNumeros(texto));
}

} // namespace

// The lot is held by reference and belongs to the caller, so it must outlive this object.
TNFeEnvEvento::TNFeEnvEvento(TFisNFe &owner, events::TEventoNFe &eventos)
    : TNFeWebService(owner)
    , m_eventos(eventos)
    , m_retorno(std::make_unique<events::TRetEventoNFe>())
{
}

// Defined here because deleting the reply needs the complete TRetEventoNFe, which the header just
// declares.
TNFeEnvEvento::~TNFeEnvEvento() = default;

TSchemaNFe TNFeEnvEvento::SchemaDoEvento(TnfeTpEvento tipo)
{
    // schErro means there is no detail schema. DefinirDadosMsg skips the detail check for such an
    // event and refuses a lot in which no event has a schema, so a new kind with a schema needs
    // its case here.
    switch (tipo) {
    case TnfeTpEvento::teCCe:
        return TSchemaNFe::schEnvCCe;
    case TnfeTpEvento::teCancelamento:
        return TSchemaNFe::schcancNFe;
    case TnfeTpEvento::teManifDestConfirmacao:
        return TSchemaNFe::schManifDestConfirmacao;
    case TnfeTpEvento::teManifDestCiencia:
        return TSchemaNFe::schManifDestCiencia;
    case TnfeTpEvento::teManifDestDesconhecimento:
        return TSchemaNFe::schManifDestDesconhecimento;
    case TnfeTpEvento::teManifDestOperNaoRealizada:
        return TSchemaNFe::schManifDestOperNaoRealizada;
    case TnfeTpEvento::teEPECNFe:
        return TSchemaNFe::schEnvEPEC;
    case TnfeTpEvento::tePedProrrog1:
        return TSchemaNFe::schPedProrrog1;
    case TnfeTpEvento::tePedProrrog2:
        return TSchemaNFe::schPedProrrog2;
    case TnfeTpEvento::teCanPedProrrog1:
        return TSchemaNFe::schCanPedProrrog1;
    case TnfeTpEvento::teCanPedProrrog2:
        return TSchemaNFe::schCanPedProrrog2;
    case TnfeTpEvento::teCancSubst:
        return TSchemaNFe::schCancSubst;
    case TnfeTpEvento::teComprEntregaNFe:
        return TSchemaNFe::schCompEntrega;
    case TnfeTpEvento::teCancComprEntregaNFe:
        return TSchemaNFe::schCancCompEntrega;
    case TnfeTpEvento::teAtorInteressadoNFe:
        return TSchemaNFe::schAtorInteressadoNFe;
    default:
        return TSchemaNFe::schErro;
    }
}

void TNFeEnvEvento::Clear()
{
    // The events and idLote are the caller's input and are not reset. The reply object is replaced
    // below, which ends references taken from EventoRetorno().
    TNFeWebService::Clear();
    Status = codes::TStatusFisNFe::stNFeEvento;
    Layout = codes::TLayOut::LayNFeEvento;
    ArqEnv = QStringLiteral("ped-eve");
    ArqResp = QStringLiteral("eve");
    cStat = 0;
    xMotivo.clear();
    CNPJ.clear();
    IE.clear();
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    m_retorno = std::make_unique<events::TRetEventoNFe>();
}

void TNFeEnvEvento::DefinirURL()
{
    const TConfiguracoesNFe &cfg = ConfiguracoesNFe();
    // Must come before the first event is read below.
    if (m_eventos.Evento.Empty())
        throw EFisNFeException("ERRO: Nenhum Evento adicionado ao Lote");
    const events::TInfEvento &primeiro = m_eventos.Evento[0].InfEvento;
    CNPJ = QString::fromStdString(primeiro.CNPJ);
    // Taken for the whole lot: DefinirDadosMsg writes this environment into each copied event,
    // whatever the event itself carried.
    TpAmb = primeiro.tpAmb;
    IE = QString::fromStdString(primeiro.detEvento.IE);
    const QString chave = QString::fromStdString(primeiro.chNFe);
    const codes::TnfeModeloDF modelo = ModeloPelaChave(chave);

    QString autoridade;
    // Under the two contingency modes the authority is fixed; otherwise the first two digits of
    // the access key name the state, so a key beginning with 35 goes to the authority of state
    // code 35, whatever state the settings hold.
    switch (cfg.Geral().FormaEmissao) {
    case codes::TnfeTipoEmissao::teSVCAN:
        autoridade = QStringLiteral("SVC-AN");
        break;
    case codes::TnfeTipoEmissao::teSVCRS:
        autoridade = QStringLiteral("SVC-RS");
        break;
    default:
        autoridade = QString::fromStdString(codes::CUFtoUF(chave.left(2).toInt()));
        break;
    }

    // These kinds stay with the authority chosen above. The others go to "AN", which replaces even
    // a contingency authority, except an EPEC for NFC-e under state code 35, which keeps its
    // authority but has its own layout. Layout has to be settled before the lookup below, which
    // derives the service name from it.
    switch (primeiro.tpEvento) {
    case TnfeTpEvento::teCCe:
    case TnfeTpEvento::teCancelamento:
    case TnfeTpEvento::tePedProrrog1:
    case TnfeTpEvento::tePedProrrog2:
    case TnfeTpEvento::teCanPedProrrog1:
    case TnfeTpEvento::teCanPedProrrog2:
    case TnfeTpEvento::teCancSubst:
        Layout = codes::TLayOut::LayNFeEvento;
        break;
    default:
        if (primeiro.tpEvento == TnfeTpEvento::teEPECNFe && cfg.WebServices().UFCodigo() == 35
            && cfg.Geral().ModeloDF() == codes::TnfeModeloDF::moNFCe) {
            Layout = codes::TLayOut::LayNFCeEPEC;
        } else {
            Layout = codes::TLayOut::LayNFeEventoAN;
            autoridade = QStringLiteral("AN");
        }
        break;
    }

    double versao = codes::VersaoDFToDbl(cfg.Geral().VersaoDF);
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    // The model prefix comes from the first event's key and not from the configured model.
    FisNFe().TFisDFe::LerServicoDeParams(
        QString::fromStdString(codes::ModeloDFToPrefixo(modelo)), autoridade, TpAmb,
        QString::fromStdString(codes::LayOutToServico(Layout)), versao, URL, Servico, SoapAction);
    VersaoServico = QString::number(versao, 'f', 2);
}

void TNFeEnvEvento::DefinirServicoEAction()
{
    // The comparison relies on the enumerators standing in rising version order. Below 4.00 the
    // names found by the lookup are replaced.
    if (ConfiguracoesNFe().Geral().VersaoDF < codes::TnfeVersaoDF::ve400) {
        Servico = UrlWsdl() + QStringLiteral("RecepcaoEvento");
        SoapAction = Servico;
        return;
    }
    if (Servico.isEmpty())
        Servico = UrlWsdl() + QStringLiteral("NFeRecepcaoEvento4");
    // Built on Servico, so the default for Servico has to be in place first.
    if (SoapAction.isEmpty())
        SoapAction = Servico + QStringLiteral("/nfeRecepcaoEvento");
}

void TNFeEnvEvento::DefinirDadosMsg()
{
    // A working copy, so that the environment and the generator's changes do not reach the
    // component's events; the ids are carried back at the end.
    events::TEventoNFe lote;
    lote.idLote = idLote;
    // Each detail is checked against the schema of its own kind.
    std::vector<TSchemaNFe> schemas;
    bool temSchema = false;
    bool ator = false;
    for (const events::TInfEventoCollectionItem &origem : m_eventos.Evento) {
        events::TInfEvento &copia = lote.Evento.New().InfEvento;
        copia = origem.InfEvento;
        copia.tpAmb = TpAmb;
        copia.detEvento.setxCondUso(origem.InfEvento.detEvento.xCondUso());
        const TSchemaNFe schema = SchemaDoEvento(copia.tpEvento);
        // One entry for each event, in lot order, so that the index matches the event texts cut
        // out below.
        schemas.push_back(schema);
        temSchema = temSchema || schema != TSchemaNFe::schErro;
        ator = ator || schema == TSchemaNFe::schAtorInteressadoNFe;
    }
    lote.Versao = VersaoServico.toStdString();
    AplicarOpcoesGerador(lote.Gerador.Opcoes);
    // The options belong to the generator of the whole lot, so one event of this kind keeps the
    // accents in the others as well.
    if (ator)
        lote.Gerador.Opcoes.RetirarAcentos = false;
    lote.GerarXML();
    const std::string escrito = lote.Gerador.ArquivoFormatoXML;

    // The lot is taken apart because each event is signed as a document of its own. This opening
    // part, the signed events and a closing tag written by hand are joined again below.
    const std::string cabecalho = escrito.substr(0, escrito.find("<evento "));
    const std::vector<std::string> enviados = elementosEvento(escrito);
    QByteArray assinados;
    for (const std::string &evento : enviados) {
        try {
            assinados += FisNFe().SSL().Assinar(QByteArray::fromStdString(evento),
                                                QStringLiteral("evento"),
                                                QStringLiteral("infEvento"));
        } catch (const std::exception &e) {
            LevantarErro(QStringLiteral("Falha ao assinar o Envio de Evento ")
                         + QString::fromUtf8(e.what()));
            // Should LevantarErro come back, a partly signed lot must not go on to validation.
            return;
        }
    }
    // A declaration in front of a signed event would stand inside the SOAP body, where XML
    // allows none.
    for (qsizetype p = assinados.indexOf("<?xml"); p >= 0; p = assinados.indexOf("<?xml")) {
        const qsizetype q = assinados.indexOf("?>", p);
        // Without this exit an unclosed declaration would be found at the same place forever.
        if (q < 0)
            break;
        // The 2 takes in the "?>" itself: for <?xml version="1.0"?> at p = 0, q is 19 and 21
        // characters go.
        assinados.remove(p, q - p + 2);
    }
    DadosMsg = QByteArray::fromStdString(cabecalho) + assinados + "</envEvento>";

    QString mensagem;
    const double versao = VersaoServico.toDouble();
    // Runs on the signed lot, exactly the bytes left in DadosMsg.
    const bool valido = FisNFe().SSL().Validar(
        DadosMsg, FisNFe().GerarNomeArqSchema(Layout, versao), mensagem);
    if (!valido || !temSchema) {
        // The validator's own message has precedence; this text serves when the lot passed or was
        // refused without a message.
        if (!temSchema && mensagem.isEmpty())
            mensagem = QStringLiteral("Schema do Evento não foi definido");
        throw EFisNFeException("Falha na validação da Mensagem do Evento: "
                               + schemaRefusalInPortuguese(mensagem).toStdString());
    }

    const std::string nameSpace = FisNFe().GetNameSpaceURI().toStdString();
    // Uses the event texts from before signing, whose order is that of schemas.
    for (std::size_t i = 0; i < enviados.size() && i < schemas.size(); ++i) {
        if (schemas[i] == TSchemaNFe::schErro)
            continue;
        // The cut drops the start tag, and a fragment does not bring along a namespace declared
        // further out, so the wrapper states version and namespace again.
        const std::string detalhe = "<detEvento versao=\"" + VersaoServico.toStdString()
                                    + "\" xmlns=\"" + nameSpace + "\">"
                                    + conteudoDoDetalhe(enviados[i]) + "</detEvento>";
        QString erro;
        if (!FisNFe().SSL().Validar(QByteArray::fromStdString(detalhe),
                                    FisNFe().GerarNomeArqSchemaEvento(schemas[i], versao), erro))
            throw EFisNFeException("Falha na validação dos dados do Evento: "
                                   + schemaRefusalInPortuguese(erro).toStdString());
    }

    // Reached when every check has passed. TratarResposta names the saved files after these ids,
    // so the component's events need them as the generator left them.
    for (std::size_t i = 0; i < lote.Evento.Count(); ++i)
        m_eventos.Evento[i].InfEvento.id = lote.Evento[i].InfEvento.id;
}

// Both indices count from 1, as rExtrai numbers the occurrences, while the lists in TratarResposta
// count from 0.
QByteArray TNFeEnvEvento::documentoDoEvento(int indiceEnviado, int indiceResposta) const
{
    xml::TLeitor enviado;
    enviado.Arquivo = DadosMsg.toStdString();
    // Cut from the message as sent instead of being generated again, since the signature's digest
    // holds just for the content that was signed.
    const std::string infEvento = enviado.rExtrai(1, "infEvento", "", indiceEnviado);
    const std::string signedInfo = enviado.rExtrai(1, "SignedInfo", "", indiceEnviado);
    const std::string signatureValue = enviado.rExtrai(1, "SignatureValue", "", indiceEnviado);
    const std::string keyInfo = enviado.rExtrai(1, "KeyInfo", "", indiceEnviado);
    xml::TLeitor resposta;
    resposta.Arquivo = RetWS.toStdString();
    const std::string registro = resposta.rExtrai(1, "infEvento", "", indiceResposta);

    // The version of LayNFeEvento is used even when the lot went out under another layout.
    const std::string ver = FisNFe().LerVersaoDeParams(codes::TLayOut::LayNFeEvento).toStdString();
    // The Signature element is written anew around its three extracted parts, with the XML
    // signature namespace they belong to.
    const std::string documento = "<procEventoNFe versao=\"" + ver + "\" xmlns=\""
                                  + FisNFe().GetNameSpaceURI().toStdString()
                                  + "\"><evento versao=\"" + ver + "\">" + infEvento
                                  + "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"
                                  + signedInfo + signatureValue + keyInfo
                                  + "</Signature></evento><retEvento versao=\"" + ver + "\">"
                                  + registro + "</retEvento></procEventoNFe>";
    return QByteArray::fromStdString(documento);
}

bool TNFeEnvEvento::TratarResposta()
{
    m_eventos.idLote = idLote;
    for (const char *elemento :
         {"nfeRecepcaoEventoResult", "nfeRecepcaoEventoNFResult", "nfeResultMsg"}) {
        // The first of these names with content wins.
        RetWS = ConteudoDoElemento(RetornoWS, QString::fromLatin1(elemento));
        if (!RetWS.isEmpty())
            break;
    }
    ConferirResposta();

    events::TRetEventoNFe &r = *m_retorno;
    // The parser gets a converted copy; RetWS keeps the received text, from which
    // documentoDoEvento cuts the registrations.
    r.Leitor.Arquivo = SemReferencias(RetWS).toStdString();
    r.LerXml();
    cStat = r.cStat;
    xMotivo = QString::fromStdString(r.xMotivo);
    TpAmb = r.tpAmb;
    Msg = xMotivo;
    // For any other code the events keep the RetInfEvento they had, while cStat, xMotivo and Msg
    // already tell the result.
    if (cStat != 128)
        return false;

    const TConfiguracoesNFe &cfg = ConfiguracoesNFe();
    // Marks registrations already given out, so that one answer cannot serve two events.
    std::vector<bool> tomado(r.retEvento.Count(), false);
    for (std::size_t i = 0; i < m_eventos.Evento.Count(); ++i) {
        events::TInfEventoCollectionItem &item = m_eventos.Evento[i];
        const events::TInfEvento &ev = item.InfEvento;
        // Its own registration: two events of one key differ in type or sequence number.
        std::size_t j = r.retEvento.Count();
        // j equal to the count means nothing found yet; the loop condition uses it to stop at the
        // first match, and the second search runs just when this one failed.
        for (std::size_t k = 0; k < r.retEvento.Count() && j == r.retEvento.Count(); ++k) {
            const events::TRetInfEvento &reg = r.retEvento[k];
            if (!tomado[k] && reg.chNFe == ev.chNFe && reg.tpEvento == ev.tpEvento
                && reg.nSeqEvento == ev.nSeqEvento)
                j = k;
        }
        // A registration that names neither the type nor the number goes to the key's next event.
        for (std::size_t k = 0; k < r.retEvento.Count() && j == r.retEvento.Count(); ++k) {
            const events::TRetInfEvento &reg = r.retEvento[k];
            // A number of 0 counts as absent. With two events of one key and two such
            // registrations, the first event takes the first and marks it, and the second event
            // takes the other.
            if (!tomado[k] && reg.chNFe == ev.chNFe && reg.nSeqEvento == 0)
                j = k;
        }
        // An event without an answer is passed over, and its RetInfEvento stays as it was.
        if (j == r.retEvento.Count())
            continue;
        tomado[j] = true;
        events::TRetInfEvento &reg = r.retEvento[j];
        events::TRetInfEvento &meu = item.RetInfEvento;
        meu.tpAmb = reg.tpAmb;
        meu.nProt = reg.nProt;
        meu.dhRegEvento = reg.dhRegEvento;
        meu.cStat = reg.cStat;
        meu.xMotivo = reg.xMotivo;

        QByteArray documento;
        // For a refused event the document stays empty, and the empty text still replaces any XML
        // from an earlier call.
        if (registrado(reg.cStat)) {
            documento = documentoDoEvento(int(i) + 1, int(j) + 1);
            if (cfg.Arquivos().Salvar) {
                // Named by the digits of the identifier alone, in the folder of its own kind.
                const QString nome = digitosDe(ev.id) + QStringLiteral("-procEventoNFe.xml");
                QString pasta = FisNFe().Configuracoes().Arquivos().GetPathEvento(
                    ev.tpEvento, QString::fromStdString(ev.CNPJ),
                    QString::fromStdString(ev.detEvento.IE));
                // The folder and the name are joined as plain text below, so the separator must be
                // there exactly once.
                if (!pasta.endsWith(QLatin1Char('/')))
                    pasta += QLatin1Char('/');
                // Saved before the two steps below, so the file can differ from the XML kept in
                // memory.
                FisNFe().Gravar(nome, documento, pasta);
                reg.NomeArquivo = (pasta + nome).toStdString();
                meu.NomeArquivo = reg.NomeArquivo;
            }
            documento = SemReferencias(documento);
            // Tested first so that a document does not end up with two declarations.
            if (!ssl::xmlDeclaradoUtf8(documento))
                documento.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        }
        reg.XML = documento.toStdString();
        meu.XML = reg.XML;
    }
    return true;
}

QString TNFeEnvEvento::TextoLog() const
{
    const events::TRetEventoNFe &r = *m_retorno;
    QString texto
        = QStringLiteral("Versão Layout: %1 ").arg(QString::fromStdString(r.versao)) + QuebraEvento
          + QStringLiteral("Ambiente: %1 ")
                .arg(QString::fromStdString(codes::TipoAmbienteToStr(r.tpAmb)))
          + QuebraEvento
          + QStringLiteral("Versão Aplicativo: %1 ").arg(QString::fromStdString(r.verAplic))
          + QuebraEvento + QStringLiteral("Status Código: %1 ").arg(r.cStat) + QuebraEvento
          + QStringLiteral("Status Descrição: %1 ").arg(QString::fromStdString(r.xMotivo))
          + QuebraEvento;
    // The first registration's time stands for the whole lot; a reply without registrations gets
    // no such line.
    if (!r.retEvento.Empty())
        texto += QStringLiteral("Recebimento: %1 ").arg(DataHoraLog(r.retEvento[0].dhRegEvento))
                 + QuebraEvento;
    return texto;
}

QString TNFeEnvEvento::TextoErro(const std::exception &) const
{
    return QStringLiteral("WebService Evento:\r\n- Inativo ou Inoperante tente novamente.");
}

QString TNFeEnvEvento::PrefixoArquivo() const
{
    return QString::number(idLote);
}

} // namespace kd::nfe::services
