/*
 * Asks the national environment for the documents held for one CNPJ or CPF and files the ones it
 * can name. DefinirURL, DefinirServicoEAction and DefinirDadosMsg build the request from the
 * settings and the public query fields; TratarResposta then parses the reply, works out a name and
 * folder for the items, saves them and leaves the parsed result for TextoLog and the caller. Clear
 * must run before a new query, because TratarResposta only appends to the file list. The parsed
 * result is replaced as a whole, so a reference taken through retDistDFeInt() does not survive the
 * next Clear or reply.
 */
#include "nfe/services/tdistribuicaodfe.h"

#include "nfe/services/distmessages.h"
#include "nfe/services/tfisnfe.h"

namespace kd::nfe::services {

namespace {

// Separators, dots and letters drop out: "ID110111" gives "110111". Text without digits gives an
// empty string.
QString digitosDe(const std::string &texto)
{
    QString digitos;
    for (const char c : texto)
        if (c >= '0' && c <= '9')
            digitos += QLatin1Char(c);
    return digitos;
}

// A null date stays null. The fields are read as local time, which is what QDateTime assumes when
// no zone is given.
QDateTime paraQDateTime(const document::DateTime &d)
{
    if (d.isNull())
        return {};
    return QDateTime(QDate(d.year(), d.month(), d.day()), QTime(d.hour(), d.minute(), d.second()));
}

} // namespace

// The empty result gives retDistDFeInt() and TextoLog an object to dereference before the first
// reply.
TDistribuicaoDFe::TDistribuicaoDFe(TFisNFe &owner)
    : TNFeWebService(owner)
    , m_retDistDFeInt(std::make_unique<TRetDistDFeInt>())
{
}

// Defined here because the header only declares TRetDistDFeInt, and unique_ptr needs the complete
// type to delete it.
TDistribuicaoDFe::~TDistribuicaoDFe() = default;

void TDistribuicaoDFe::Clear()
{
    // The base goes first so that the values set below are the ones that stand.
    TNFeWebService::Clear();
    Status = codes::TStatusFisNFe::stDistDFeInt;
    Layout = codes::TLayOut::LayDistDFeInt;
    ArqEnv = QStringLiteral("con-dist-dfe");
    ArqResp = QStringLiteral("dist-dfe");
    BodyElement = QStringLiteral("nfeDistDFeInteresse");
    HeaderElement.clear();
    m_retDistDFeInt = std::make_unique<TRetDistDFeInt>(
        "NFe", ConfiguracoesNFe().WebServices().LimiteDescompactacao);
    ListaArqs.clear();
    NomeArq.clear();
}

void TDistribuicaoDFe::DefinirURL()
{
    const TConfiguracoesNFe &cfg = ConfiguracoesNFe();
    // Passed by reference below: it goes in as the version asked for and comes back as the one the
    // services table and schema files settle on.
    double versao = codes::VersaoDFToDbl(cfg.Geral().VersaoDF);
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    // The section looked up is the model's prefix followed by "_AN_" and P or H, whatever state
    // the caller belongs to. Servico and SoapAction from the table last only until
    // DefinirServicoEAction assigns both.
    FisNFe().TFisDFe::LerServicoDeParams(
        QString::fromStdString(codes::ModeloDFToPrefixo(ModeloPelaChave(chNFe))),
        QStringLiteral("AN"), cfg.WebServices().Ambiente,
        QString::fromStdString(codes::LayOutToServico(Layout)), versao, URL, Servico, SoapAction);
    // Two decimals, so 1 becomes "1.00"; DefinirDadosMsg puts this text into the request.
    VersaoServico = QString::number(versao, 'f', 2);
}

void TDistribuicaoDFe::DefinirServicoEAction()
{
    Servico = UrlWsdl() + QStringLiteral("NFeDistribuicaoDFe");
    SoapAction = Servico + QStringLiteral("/nfeDistDFeInteresse");
}

void TDistribuicaoDFe::DefinirDadosMsg()
{
    TDistDFeInt pedido(VersaoServico.toStdString(), true, "chNFe", "consChNFe", "nfeDadosMsg",
                       "xmlns=\"" + FisNFe().GetNameSpaceURI().toStdString() + "\"");
    // Must precede GerarXML, which writes the message with these options.
    AplicarOpcoesGerador(pedido.Gerador.Opcoes);
    pedido.tpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    pedido.cUFAutor = cUFAutor;
    pedido.CNPJCPF = CNPJCPF.toStdString();
    pedido.ultNSU = ultNSU.trimmed().toStdString();
    pedido.NSU = NSU.trimmed().toStdString();
    pedido.Chave = chNFe.trimmed().toStdString();
    pedido.GerarXML();
    DadosMsg = QByteArray::fromStdString(pedido.Gerador.ArquivoFormatoXML);
}

// An empty answer means the item gets no file: either its kind is not one of the four below, or
// the field that should name it holds no digits.
QString TDistribuicaoDFe::NomeDoDocumento(const TdocZipCollectionItem &item)
{
    QString digitos;
    QString fim;
    switch (item.schema) {
    case codes::TSchemaDFe::schresNFe:
        digitos = digitosDe(item.resDFe.chDFe);
        fim = QStringLiteral("-resNFe.xml");
        break;
    case codes::TSchemaDFe::schresEvento: {
        const int seq = item.resEvento.nSeqEvento;
        // Event type, access key and a sequence of at least two digits, so several events of one
        // document get different names: sequence 3 ends in "03", 12 in "12".
        digitos = digitosDe(codes::TpEventoToStr(item.resEvento.tpEvento) + item.resEvento.chDFe
                            + (seq < 10 && seq >= 0 ? "0" : "") + std::to_string(seq));
        fim = QStringLiteral("-resEventoNFe.xml");
        break;
    }
    case codes::TSchemaDFe::schprocNFe:
        digitos = digitosDe(item.resDFe.chDFe);
        fim = QStringLiteral("-nfe.xml");
        break;
    case codes::TSchemaDFe::schprocEventoNFe:
        digitos = digitosDe(item.procEvento.Id);
        fim = QStringLiteral("-procEventoNFe.xml");
        break;
    default:
        return {};
    }
    return digitos.isEmpty() ? QString() : digitos + fim;
}

// With EmissaoPathNFe the folder follows the document's own date instead of the current time. The
// kind then decides between the event folders and the document folders, and which record supplies
// the CNPJ or CPF.
QString TDistribuicaoDFe::PastaDistribuicao(const TdocZipCollectionItem &item)
{
    TArquivosConfNFe &arquivos = FisNFe().Configuracoes().Arquivos();
    QDateTime data = FisNFe().Agora();
    if (arquivos.EmissaoPathNFe) {
        document::DateTime d = item.resDFe.dhEmi;
        // The first date present wins: the issue date, then the event summary's, then the full
        // event's.
        if (d.isNull())
            d = item.resEvento.dhEvento;
        if (d.isNull())
            d = item.procEvento.dhEvento;
        data = paraQDateTime(d);
    }
    const QString xNome = QString::fromStdString(item.resDFe.xNome);
    const QString ie = QString::fromStdString(item.resDFe.IE);
    switch (item.schema) {
    case codes::TSchemaDFe::schresEvento:
        return arquivos.GetPathDownloadEvento(item.resEvento.tpEvento, xNome,
                                              QString::fromStdString(item.resEvento.CNPJCPF), ie,
                                              data);
    case codes::TSchemaDFe::schprocEventoNFe:
        return arquivos.GetPathDownloadEvento(item.procEvento.tpEvento, xNome,
                                              QString::fromStdString(item.procEvento.CNPJ), ie,
                                              data);
    case codes::TSchemaDFe::schresNFe:
    case codes::TSchemaDFe::schprocNFe:
        return arquivos.GetPathDownload(xNome, QString::fromStdString(item.resDFe.CNPJCPF), ie,
                                        data);
    default:
        return {};
    }
}

// Reads the reply twice. The first reading, of the text as received, supplies the names and the
// content saved to disk; the second, with references replaced, becomes the result the caller sees.
bool TDistribuicaoDFe::TratarResposta()
{
    for (const char *elemento : {"nfeDistDFeInteresseResult", "nfeResultMsg"}) {
        // Either element name may wrap the answer; the first with content is used. If both are
        // absent, RetWS is empty when ConferirResposta runs.
        RetWS = ConteudoDoElemento(RetornoWS, QString::fromLatin1(elemento));
        if (!RetWS.isEmpty())
            break;
    }
    ConferirResposta();

    const int limite = ConfiguracoesNFe().WebServices().LimiteDescompactacao;
    // The limit has to be handed over again, since this object replaces the one Clear made.
    m_retDistDFeInt = std::make_unique<TRetDistDFeInt>("NFe", limite);
    m_retDistDFeInt->Leitor.Arquivo = RetWS.toStdString();
    m_retDistDFeInt->LerXml();

    const TArquivosConfNFe &arquivos = ConfiguracoesNFe().Arquivos();
    std::vector<std::string> nomes;
    for (TdocZipCollectionItem &item : m_retDistDFeInt->docZip) {
        // Added before any skip, so that nomes keeps one entry per item and its indexes match
        // docZip in the second reading.
        nomes.emplace_back();
        if (item.XML.empty())
            continue;
        NomeArq = NomeDoDocumento(item);
        if (NomeArq.isEmpty())
            continue;
        ListaArqs << NomeArq;
        const QString pasta = PastaDistribuicao(item);
        item.NomeArq = (pasta + QLatin1Char('/') + NomeArq).toStdString();
        nomes.back() = item.NomeArq;
        const bool evento = item.schema == codes::TSchemaDFe::schresEvento
                            || item.schema == codes::TSchemaDFe::schprocEventoNFe;
        // The name and path are recorded even when nothing is written, so NomeArq on an item does
        // not prove that the file exists.
        if (arquivos.Salvar && (!evento || arquivos.SalvarEvento))
            FisNFe().Gravar(NomeArq, QByteArray::fromStdString(item.XML), pasta, true);
    }

    // Read again with the character references replaced, so every field holds characters.
    auto final = std::make_unique<TRetDistDFeInt>("NFe", limite);
    final->Leitor.Arquivo = SemReferencias(RetWS).toStdString();
    final->LerXml();
    // The second reading starts without file names; they are carried over by position, and both
    // bounds are checked in case the two readings differ in length.
    for (std::size_t i = 0; i < final->docZip.size() && i < nomes.size(); ++i)
        final->docZip[i].NomeArq = nomes[i];
    m_retDistDFeInt = std::move(final);

    Msg = QString::fromStdString(m_retDistDFeInt->xMotivo);
    return m_retDistDFeInt->cStat == 137 || m_retDistDFeInt->cStat == 138;
}

// Each piece takes its single arg() before being joined, so a "%1" inside the server's text is not
// mistaken for a placeholder.
QString TDistribuicaoDFe::TextoLog() const
{
    const TRetDistDFeInt &r = *m_retDistDFeInt;
    const QString fim = QStringLiteral("\r\n");
    return QStringLiteral("Versão Layout: %1 ").arg(QString::fromStdString(r.versao)) + fim
           + QStringLiteral("Ambiente: %1 ")
                 .arg(QString::fromStdString(codes::TipoAmbienteToStr(r.tpAmb)))
           + fim + QStringLiteral("Versão Aplicativo: %1 ").arg(QString::fromStdString(r.verAplic))
           + fim + QStringLiteral("Status Código: %1 ").arg(r.cStat) + fim
           + QStringLiteral("Status Descrição: %1 ").arg(QString::fromStdString(r.xMotivo)) + fim
           + QStringLiteral("Resposta: %1 ").arg(DataHoraLog(r.dhResp)) + fim
           + QStringLiteral("Último NSU: %1 ").arg(QString::fromStdString(r.ultNSU)) + fim
           + QStringLiteral("Máximo NSU: %1 ").arg(QString::fromStdString(r.maxNSU)) + fim;
}

QString TDistribuicaoDFe::TextoErro(const std::exception &) const
{
    return QStringLiteral("WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente "
                          "novamente.");
}

} // namespace kd::nfe::services
