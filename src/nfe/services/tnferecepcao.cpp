/*
 * Sends lots of signed invoices, asks for the result of a receipt, and joins each returned
 * protocol to the note it belongs to. An answer is either immediate, in which case TNFeRecepcao
 * attaches the protocol itself, or a receipt number, which TNFeRetRecepcao polls until the lot is
 * finished. Notes and protocols are matched by access key, and the notes collection is the state
 * both paths update. DefinirURL has to run before DefinirServicoEAction and DefinirDadosMsg, since
 * it chooses Layout and VersaoServico and clears the addresses they complete.
 */
#include "nfe/services/tnferecepcao.h"

#include "nfe/model/notes/notafiscal.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/model/xml/tprocnfe.h"
#include "nfe/services/receiptmessages.h"
#include "nfe/services/sitmessages.h"
#include "nfe/services/tfisnfe.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <zlib.h>

#include <algorithm>

namespace kd::nfe::services {

namespace {

const QString FimDeLinha = QStringLiteral("\r\n");

QString lotAmbiente(codes::TnfeTipoAmbiente amb)
{
    return QString::fromStdString(codes::TipoAmbienteToStr(amb));
}

QString lotUF(int cUF)
{
    return QString::fromStdString(codes::CUFtoUF(cUF));
}

// A gzip member (default level) of the bytes.
QByteArray gzip(const QByteArray &dados)
{
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer in place
    // of its own; without it the result would not be a gzip member.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY)
        != Z_OK)
        throw EFisNFeException("Falha ao compactar o lote.");
    QByteArray saida;
    // deflateBound gives the worst-case size for this stream, so the single deflate call below can
    // finish without a loop that grows the buffer.
    saida.resize(int(deflateBound(&z, uLong(dados.size()))) + 32);
    // zlib declares next_in without const but does not write through it, so the cast leaves the
    // caller's bytes unchanged.
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef *>(saida.data());
    z.avail_out = uInt(saida.size());
    const int r = deflate(&z, Z_FINISH);
    // Read before deflateEnd releases the stream; the result is checked only after that, so the
    // state is freed on failure as well.
    const auto tamanho = qsizetype(z.total_out);
    deflateEnd(&z);
    if (r != Z_STREAM_END)
        throw EFisNFeException("Falha ao compactar o lote.");
    saida.resize(tamanho);
    return saida;
}

// The first NFe element of a signed text, both tags included.
std::string primeiroNFe(const std::string &xml)
{
    // The search stops at "<NFe" so that attributes may follow. In "<a><NFe>x</NFe></a>" the start
    // is 3 and the closing tag is at 9; adding its 6 characters gives a length of 12, which is
    // "<NFe>x</NFe>". A missing opening or closing tag gives an empty string.
    const auto inicio = xml.find("<NFe");
    if (inicio == std::string::npos)
        return {};
    const auto fim = xml.find("</NFe>", inicio);
    if (fim == std::string::npos)
        return {};
    return xml.substr(inicio, fim + 6 - inicio);
}

std::string semDeclaracao(const std::string &xml)
{
    // rfind with position 0 tests the very start only, so a text with blanks before its
    // declaration is returned whole.
    if (xml.rfind("<?xml", 0) != 0)
        return xml;
    const auto fim = xml.find("?>");
    return fim == std::string::npos ? xml : xml.substr(fim + 2);
}

// The key is reduced to digits before comparing, so a prefix of letters does not prevent a match.
// The first equal note wins. Null means that the reply names a note outside the collection, and
// callers must test for it; the pointer refers into the collection.
notes::NotaFiscal *notaDaChave(notes::TNotasFiscais &notas, const std::string &chave)
{
    const std::string digitos = xml::detail::somenteNumeros(chave);
    for (int i = 0; i < notas.Count(); ++i)
        if (notas[i].NumID() == digitos)
            return &notas[i];
    return nullptr;
}

// File names taken from a reply keep only its digits.
QString soDigitos(const QString &texto)
{
    return QString::fromStdString(xml::detail::somenteNumeros(texto.toStdString()));
}

} // namespace

// ---------------------------------------------------------------- shared by the lot services

TNFeLoteWebService::TNFeLoteWebService(TFisNFe &owner)
    : TNFeWebService(owner)
{
}

notes::TNotasFiscais &TNFeLoteWebService::NotasFiscais() const
{
    return FisNFe().NotasFiscais();
}

// The first note speaks for the whole lot. The configured version is used when the collection is
// empty or the note's version is not a known one.
codes::TnfeVersaoDF TNFeLoteWebService::VersaoLayout() const
{
    const notes::TNotasFiscais &notas = NotasFiscais();
    if (notas.Count() > 0) {
        bool ok = false;
        const auto v = codes::DblToVersaoDF(ok, notas[0].NFe().infNFe.Versao());
        if (ok)
            return v;
    }
    return ConfiguracoesNFe().Geral().VersaoDF;
}

void TNFeLoteWebService::PrepararServico()
{
    TNFeWebService::PrepararServico();
    // Layouts from 4.00 on carry no SOAP header element. Cleared after the base has prepared the
    // service, so that the base cannot fill it again.
    if (VersaoLayout() >= codes::TnfeVersaoDF::ve400)
        HeaderElement.clear();
}

void TNFeLoteWebService::DefinirURL()
{
    const TConfiguracoesNFe &cfg = ConfiguracoesNFe();
    // The settings are the starting point, and the first note replaces them where it can: its
    // state always, its model only when the code is recognised.
    codes::TnfeModeloDF modelo = cfg.Geral().ModeloDF();
    int uf = cfg.WebServices().UFCodigo();
    const notes::TNotasFiscais &notas = NotasFiscais();
    if (notas.Count() > 0) {
        const document::TNFe &nfe = notas[0].NFe();
        bool ok = false;
        const auto m = codes::StrToModeloDF(ok, std::to_string(nfe.Ide.modelo));
        if (ok)
            modelo = m;
        uf = nfe.Ide.cUF;
        // Raised before any address is looked up, so a lot whose first note was made for the other
        // environment does not leave the program.
        if (nfe.Ide.tpAmb != cfg.WebServices().Ambiente)
            throw EFisNFeException("Ambiente do XML (tpAmb) é diferente do configurado no "
                                   "Componente (Configuracoes.WebServices.Ambiente)");
    }
    cUF = uf;
    TpAmb = cfg.WebServices().Ambiente;
    const codes::TnfeVersaoDF versaoLayout = VersaoLayout();
    // DefinirServicoEAction branches on this Layout, and each service supplies its own pair of
    // layouts through the two virtual-style calls.
    Layout = TFisNFe::EhAutorizacao(versaoLayout, modelo, uf) ? LayoutAutorizacao()
                                                              : LayoutRecepcao();
    QString autoridade;
    // The two SVC emission types go to their contingency authority whatever the state; every other
    // type goes to the state's own entry.
    switch (cfg.Geral().FormaEmissao) {
    case codes::TnfeTipoEmissao::teSVCAN:
        autoridade = QStringLiteral("SVC-AN");
        break;
    case codes::TnfeTipoEmissao::teSVCRS:
        autoridade = QStringLiteral("SVC-RS");
        break;
    default:
        autoridade = lotUF(uf);
        break;
    }
    double versao = codes::VersaoDFToDbl(versaoLayout);
    // Emptied because, in 4.00, DefinirServicoEAction fills only what the lookup left blank and
    // would otherwise keep an old address.
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    FisNFe().TFisDFe::LerServicoDeParams(
        QString::fromStdString(codes::ModeloDFToPrefixo(modelo)), autoridade, TpAmb,
        QString::fromStdString(codes::LayOutToServico(Layout)), versao, URL, Servico, SoapAction);
    // Formatted with two decimals, so 3.1 becomes "3.10", the form written in the versao
    // attributes.
    VersaoServico = QString::number(versao, 'f', 2);
}

void TNFeLoteWebService::AnexarProtocolo(notes::NotaFiscal &nota,
                                         const document::TProcNFe &protocolo,
                                         const std::string &xmlProtocolo)
{
    const TConfiguracoesNFe &cfg = ConfiguracoesNFe();
    // Checked before anything is written, so a protocol for different content leaves the note as
    // it was. A protocol without a digest skips the comparison.
    if (cfg.Geral().ValidarDigest && !protocolo.digVal.empty()
        && protocolo.digVal != nota.NFe().signature.DigestValue)
        throw EFisNFeException("DigestValue do documento " + nota.NumID() + " não confere.");

    // Copied for rejected notes too, because the list of unconfirmed notes and the callers read
    // the status and reason from the note.
    document::TProcNFe &proc = nota.NFe().procNFe;
    proc.tpAmb = protocolo.tpAmb;
    proc.verAplic = protocolo.verAplic;
    proc.chNFe = protocolo.chNFe;
    proc.dhRecbto = protocolo.dhRecbto;
    proc.nProt = protocolo.nProt;
    proc.digVal = protocolo.digVal;
    proc.cStat = protocolo.cStat;
    proc.xMotivo = protocolo.xMotivo;
    proc.cMsg = protocolo.cMsg;
    proc.xMsg = protocolo.xMsg;

    // Only a processed status turns the note into a combined document; after a rejection the note
    // keeps its signed XML and can be corrected and sent again.
    const bool processada = TFisNFe::CstatProcessado(protocolo.cStat);
    if (processada) {
        xml::TProcNFe escritor;
        AplicarOpcoesGerador(escritor.Gerador.Opcoes);
        // The signed note is placed inside another document, where an XML declaration would not be
        // allowed.
        escritor.XML_NFe = semDeclaracao(nota.XMLAssinado());
        escritor.XML_prot = xmlProtocolo;
        escritor.Versao = VersaoServico.toStdString();
        if (!escritor.GerarXML())
            throw EFisNFeException("Falha ao gerar o documento autorizado da NF-e " + nota.NumID()
                                   + ".");
        // Must come before the saving below, because SalvarNotaAutorizada writes XMLOriginal.
        nota.setXMLOriginal(escritor.Gerador.ArquivoFormatoXML);
    }
    // With SalvarApenasNFeProcessadas off, rejected notes are saved as well; with it on, only
    // processed ones. Salvar off saves none.
    if (cfg.Arquivos().Salvar && (!cfg.Arquivos().SalvarApenasNFeProcessadas || processada))
        SalvarNotaAutorizada(FisNFe(), nota);
}

// Updates the file the note was loaded from, when it still exists, and also writes the note at its
// standard path. When both are the same file it is written once.
void SalvarNotaAutorizada(TFisNFe &fis, notes::NotaFiscal &nota)
{
    QString gravado;
    const QString carregado = nota.NomeArq();
    if (!carregado.isEmpty() && QFileInfo::exists(carregado)) {
        fis.Gravar(carregado, QByteArray::fromStdString(nota.XMLOriginal()));
        // Absolute paths are compared so that a relative and a full spelling of the same file
        // count as equal.
        gravado = QFileInfo(carregado).absoluteFilePath();
    }
    const QString padrao = nota.CalcularNomeArquivoCompleto();
    if (gravado.isEmpty() || QFileInfo(padrao).absoluteFilePath() != gravado)
        nota.GravarXML();
}

// ---------------------------------------------------------------- lot sending

TNFeRecepcao::TNFeRecepcao(TFisNFe &owner)
    : TNFeLoteWebService(owner)
    , m_sincrono(std::make_unique<TRetConsSitNFe>())
    , m_assincrono(std::make_unique<TretEnvNFe>())
{
}

// Defined here because unique_ptr needs the complete message types to delete them.
TNFeRecepcao::~TNFeRecepcao() = default;

void TNFeRecepcao::Clear()
{
    // The base reset comes first so that the file suffixes and status set below stay. Lot number,
    // Sincrono and Zipado belong to the request and are not touched.
    TNFeWebService::Clear();
    Status = codes::TStatusFisNFe::stNFeRecepcao;
    Layout = codes::TLayOut::LayNfeRecepcao;
    ArqEnv = QStringLiteral("env-lot");
    ArqResp = QStringLiteral("rec");
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    dhRecbto = {};
    TMed = 0;
    Protocolo.clear();
    m_recibo.clear();
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    cUF = ConfiguracoesNFe().WebServices().UFCodigo();
    // New readers instead of cleared ones, so no field of the previous answer can show up in
    // TextoLog.
    m_sincrono = std::make_unique<TRetConsSitNFe>();
    m_assincrono = std::make_unique<TretEnvNFe>();
}

// Decides which reader, log text and file names apply. Sincrono off always gives true. With it on,
// the answer is still a receipt for model NF-e below 3.10: a 2.00 layout gives true, a 3.10 or
// 4.00 layout gives false.
bool TNFeRecepcao::assincrono() const
{
    return !Sincrono
           || (ConfiguracoesNFe().Geral().ModeloDF() == codes::TnfeModeloDF::moNFe
               && VersaoLayout() < codes::TnfeVersaoDF::ve310);
}

void TNFeRecepcao::DefinirServicoEAction()
{
    const bool v400 = VersaoLayout() >= codes::TnfeVersaoDF::ve400;
    // The older reception service is tested first because its name does not depend on the version.
    // Below 4.00 the names are overwritten; from 4.00 on, those found by the lookup are kept.
    if (Layout == codes::TLayOut::LayNfeRecepcao) {
        Servico = UrlWsdl() + QStringLiteral("NfeRecepcao2");
        SoapAction = Servico;
    } else if (!v400) {
        Servico = UrlWsdl() + QStringLiteral("NfeAutorizacao");
        SoapAction = Servico;
    } else {
        if (Servico.isEmpty())
            Servico = UrlWsdl() + QStringLiteral("NFeAutorizacao4");
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/nfeAutorizacaoLote");
    }
    if (Zipado) {
        // Added to whatever action was chosen above: "/nfeAutorizacaoLote" ends as
        // "/nfeAutorizacaoLoteZIP", and "NfeAutorizacao" as "NfeAutorizacaoLoteZip". DefinirURL
        // clears the action on each run, so the suffix does not pile up.
        SoapAction += v400 ? QStringLiteral("ZIP") : QStringLiteral("LoteZip");
        BodyElement = QStringLiteral("nfeDadosMsgZip");
    } else {
        // Set back explicitly, since the same object may have sent a compressed lot before.
        BodyElement = QStringLiteral("nfeDadosMsg");
    }
}

void TNFeRecepcao::DefinirDadosMsg()
{
    // The indSinc element is left out only when the old reception layout, a model other than NFC-e
    // and a version below 3.10 come together.
    const bool marcador = Layout == codes::TLayOut::LayNfeAutorizacao
                          || ConfiguracoesNFe().Geral().ModeloDF() == codes::TnfeModeloDF::moNFCe
                          || VersaoLayout() >= codes::TnfeVersaoDF::ve310;
    std::string notas;
    notes::TNotasFiscais &colecao = NotasFiscais();
    // Only the NFe element is taken, so a declaration or an outer wrapper in the note's XML does
    // not end up inside the lot.
    for (int i = 0; i < colecao.Count(); ++i)
        notas += primeiroNFe(colecao[i].XMLAssinado());

    std::string lote = "<enviNFe xmlns=\"" + FisNFe().GetNameSpaceURI().toStdString()
                       + "\" versao=\"" + VersaoServico.toStdString() + "\"><idLote>"
                       + m_lote.toStdString() + "</idLote>";
    if (marcador)
        lote += std::string("<indSinc>") + (Sincrono ? "1" : "0") + "</indSinc>";
    lote += notas + "</enviNFe>";

    // The compressed lot is a document of its own and so begins with a declaration; base64 makes
    // the gzip bytes valid as element text. The plain lot sits directly in the message and goes
    // without one.
    if (Zipado)
        DadosMsg = gzip(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
                        + QByteArray::fromStdString(lote))
                       .toBase64();
    else
        DadosMsg = QByteArray::fromStdString(lote);

    // Counted in characters, as the authority limits it.
    const qsizetype tamanho = QString::fromUtf8(DadosMsg).size();
    // 512000 is 500 times 1024 and still passes; 512001 is refused. For a compressed lot the
    // base64 text is measured, not the original XML.
    if (tamanho > 512000)
        LevantarErro(
            QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: ")
            + QString::number(tamanho / 1024) + QStringLiteral(" Kbytes"));
    // Forgets the receipt of an earlier lot, because PrefixoArquivo would otherwise name this
    // lot's files after it.
    m_recibo.clear();
}

bool TNFeRecepcao::TratarResposta()
{
    // The element's name varies with the service version and with compression; the first one that
    // has content is used.
    for (const char *elemento :
         {"nfeAutorizacaoLoteResult", "nfeAutorizacaoResult", "nfeAutorizacaoLoteZipResult",
          "nfeResultMsg", "nfeResultMsgZip", "nfeRecepcaoLote2Result"}) {
        RetWS = ConteudoDoElemento(RetornoWS, QString::fromLatin1(elemento));
        if (!RetWS.isEmpty())
            break;
    }
    ConferirResposta();

    if (assincrono()) {
        m_assincrono->Leitor.Arquivo = SemReferencias(RetWS).toStdString();
        m_assincrono->LerXml();
        const TretEnvNFe &r = *m_assincrono;
        versao = QString::fromStdString(r.versao);
        TpAmb = r.tpAmb;
        verAplic = QString::fromStdString(r.verAplic);
        cStat = r.cStat;
        xMotivo = QString::fromStdString(r.xMotivo);
        cUF = r.cUF;
        dhRecbto = r.infRec.dhRecbto;
        TMed = r.infRec.tMed;
        Msg = xMotivo;
        m_recibo = QString::fromStdString(r.infRec.nRec);
        // 103 alone counts as success here. No protocol is attached yet: m_recibo is what the
        // later receipt query needs.
        return cStat == 103;
    }

    // The immediate answer arrives under one of two root names, and both are renamed so that the
    // TRetConsSitNFe reader can parse them. The first replacement ignores case, so a closing tag
    // spelled differently is renamed along with its opening tag. RetWS keeps the text as received.
    QString texto = QString::fromUtf8(RetWS);
    if (texto.contains(QLatin1String("retEnviNFe")))
        texto.replace(QRegularExpression(QStringLiteral("retEnviNFe"),
                                         QRegularExpression::CaseInsensitiveOption),
                      QStringLiteral("retConsSitNFe"));
    else if (texto.contains(QLatin1String("retConsReciNFe")))
        texto.replace(QLatin1String("retConsReciNFe"), QLatin1String("retConsSitNFe"));
    const QByteArray renomeado = texto.toUtf8();
    m_sincrono->Leitor.Arquivo = SemReferencias(renomeado).toStdString();
    m_sincrono->LerXml();
    const TRetConsSitNFe &r = *m_sincrono;
    versao = QString::fromStdString(r.versao);
    TpAmb = r.tpAmb;
    verAplic = QString::fromStdString(r.verAplic);
    cUF = r.cUF;
    m_recibo = QString::fromStdString(r.nRec);
    // The protocol's status hides the lot's when there is one: lot 104 with protocol 100 gives
    // 100, while a lot refused without a protocol gives the lot's own code. Reason and date fall
    // back in the same way, each on its own test.
    cStat = r.protNFe.cStat > 0 ? r.protNFe.cStat : r.cStat;
    xMotivo = QString::fromStdString(r.protNFe.xMotivo.empty() ? r.xMotivo : r.protNFe.xMotivo);
    Msg = xMotivo;
    dhRecbto = r.protNFe.dhRecbto.isNull() ? r.dhRecbto : r.protNFe.dhRecbto;

    // Uses r.cStat and not the member, which may already hold the protocol's status. Both levels
    // must agree: the lot finished and the note processed.
    const bool resultado = r.cStat == 104 && TFisNFe::CstatProcessado(r.protNFe.cStat);
    if (resultado) {
        Protocolo = QString::fromStdString(r.protNFe.nProt);
        if (notes::NotaFiscal *nota = notaDaChave(NotasFiscais(), r.protNFe.chNFe)) {
            // A copy, because the reader's result is const here; the environment and application
            // version are taken from the enclosing answer.
            document::TProcNFe protocolo = r.protNFe;
            protocolo.tpAmb = r.tpAmb;
            protocolo.verAplic = r.verAplic;
            AnexarProtocolo(*nota, protocolo, r.XMLprotNFe);
        }
    }
    return resultado;
}

QString TNFeRecepcao::TextoLog() const
{
    if (!assincrono()) {
        // Shows the protocol's own status, so a lot refused without a protocol is logged with the
        // protocol's default values, while the member cStat holds the lot's code.
        const TRetConsSitNFe &r = *m_sincrono;
        return QStringLiteral("Versão Layout: %1 ").arg(versao) + FimDeLinha
               + QStringLiteral("Ambiente: %1 ").arg(lotAmbiente(TpAmb)) + FimDeLinha
               + QStringLiteral("Versão Aplicativo: %1 ").arg(verAplic) + FimDeLinha
               + QStringLiteral("Status Código: %1 ").arg(r.protNFe.cStat) + FimDeLinha
               + QStringLiteral("Status Descrição: %1 ")
                     .arg(QString::fromStdString(r.protNFe.xMotivo))
               + FimDeLinha + QStringLiteral("UF: %1 ").arg(lotUF(cUF)) + FimDeLinha
               + QStringLiteral("dhRecbto: %1 ").arg(DataHoraLog(dhRecbto)) + FimDeLinha
               + QStringLiteral("chNFe: %1 ").arg(QString::fromStdString(r.protNFe.chNFe))
               + FimDeLinha;
    }
    return QStringLiteral("Versão Layout: %1 ").arg(versao) + FimDeLinha
           + QStringLiteral("Ambiente: %1 ").arg(lotAmbiente(TpAmb)) + FimDeLinha
           + QStringLiteral("Versão Aplicativo: %1 ").arg(verAplic) + FimDeLinha
           + QStringLiteral("Status Código: %1 ").arg(cStat) + FimDeLinha
           + QStringLiteral("Status Descrição: %1 ").arg(xMotivo) + FimDeLinha
           + QStringLiteral("UF: %1 ").arg(lotUF(cUF)) + FimDeLinha
           + QStringLiteral("Recibo: %1 ").arg(Recibo()) + FimDeLinha
           + QStringLiteral("Recebimento: %1 ").arg(DataHoraLog(dhRecbto)) + FimDeLinha
           + QStringLiteral("Tempo Médio: %1 ").arg(TMed) + FimDeLinha;
}

QString TNFeRecepcao::TextoErro(const std::exception &) const
{
    return QStringLiteral("WebService Enviar Lote:\r\n- Inativo ou Inoperante tente novamente.");
}

// Besides naming the files it chooses the suffix of the answer, which is why a const method
// changes ArqResp. An immediate answer is named by its receipt with "pro-rec", or by the lot
// number with "pro-lot" when no receipt came. In the asynchronous case the "rec" set by Clear
// stays.
QString TNFeRecepcao::PrefixoArquivo() const
{
    if (assincrono())
        return soDigitos(Lote());
    auto *self = const_cast<TNFeRecepcao *>(this);
    if (!Recibo().isEmpty()) {
        self->ArqResp = QStringLiteral("pro-rec");
        return soDigitos(Recibo());
    }
    self->ArqResp = QStringLiteral("pro-lot");
    return soDigitos(Lote());
}

// ---------------------------------------------------------------- receipt queries

TNFeConsultaRecibo::TNFeConsultaRecibo(TFisNFe &owner)
    : TNFeLoteWebService(owner)
    , m_retorno(std::make_unique<TRetConsReciDFe>("NFe"))
{
}

TNFeConsultaRecibo::~TNFeConsultaRecibo() = default;

void TNFeConsultaRecibo::Clear()
{
    TNFeWebService::Clear();
    Layout = codes::TLayOut::LayNfeRetRecepcao;
    ArqEnv = QStringLiteral("ped-rec");
    ArqResp = QStringLiteral("pro-rec");
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    cMsg = 0;
    xMsg.clear();
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente;
    cUF = ConfiguracoesNFe().WebServices().UFCodigo();
    // Discards the previous answer with all its protocols; whoever still needs them must read them
    // before this call, as TNFeRetRecepcao::Clear does.
    m_retorno = std::make_unique<TRetConsReciDFe>("NFe");
}

// Relies on the Layout chosen by DefinirURL. Below 4.00 both names are rebuilt on each call; from
// 4.00 on, only the ones the lookup left empty are filled.
void TNFeConsultaRecibo::DefinirServicoEAction()
{
    if (Layout == codes::TLayOut::LayNfeRetRecepcao) {
        Servico = UrlWsdl() + QStringLiteral("NfeRetRecepcao2");
        SoapAction = Servico;
    } else if (VersaoLayout() < codes::TnfeVersaoDF::ve400) {
        Servico = UrlWsdl() + QStringLiteral("NfeRetAutorizacao");
        SoapAction = Servico;
    } else {
        if (Servico.isEmpty())
            Servico = UrlWsdl() + QStringLiteral("NFeRetAutorizacao4");
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/nfeRetAutorizacaoLote");
    }
}

void TNFeConsultaRecibo::DefinirDadosMsg()
{
    TConsReciDFe pedido(VersaoServico.toStdString(), "NFe",
                        "xmlns=\"" + FisNFe().GetNameSpaceURI().toStdString() + "\"");
    AplicarOpcoesGerador(pedido.Gerador.Opcoes);
    // The environment DefinirURL stored, which it has already compared with the first note.
    pedido.tpAmb = TpAmb;
    pedido.nRec = Recibo().toStdString();
    pedido.GerarXML();
    DadosMsg = QByteArray::fromStdString(pedido.Gerador.ArquivoFormatoXML);
}

bool TNFeConsultaRecibo::TratarResposta()
{
    for (const char *elemento : {"nfeRetAutorizacaoResult", "nfeRetAutorizacaoLoteResult",
                                 "nfeResultMsg", "nfeRetRecepcao2Result"}) {
        RetWS = ConteudoDoElemento(RetornoWS, QString::fromLatin1(elemento));
        if (!RetWS.isEmpty())
            break;
    }
    ConferirResposta();
    // A new reader for each answer, because one Executar of TNFeRetRecepcao may bring several;
    // protocols of an earlier attempt must not remain in the list.
    m_retorno = std::make_unique<TRetConsReciDFe>("NFe");
    m_retorno->Leitor.Arquivo = SemReferencias(RetWS).toStdString();
    m_retorno->LerXML();
    const TRetConsReciDFe &r = *m_retorno;
    versao = QString::fromStdString(r.versao);
    TpAmb = r.tpAmb;
    verAplic = QString::fromStdString(r.verAplic);
    cStat = r.cStat;
    cUF = r.cUF;
    xMotivo = QString::fromStdString(r.xMotivo);
    cMsg = r.cMsg;
    xMsg = QString::fromStdString(r.xMsg);
    Msg = xMotivo;
    // The subclass judges the answer through Resultado. For TNFeRetRecepcao, true makes the
    // polling loop ask again.
    return Resultado();
}

TNFeRetRecepcao::TNFeRetRecepcao(TFisNFe &owner)
    : TNFeConsultaRecibo(owner)
{
}

void TNFeRetRecepcao::Clear()
{
    // The notes the previous answer matched lose its protocol data.
    if (m_retorno) {
        notes::TNotasFiscais &notas = NotasFiscais();
        // Walks the old answer, so this has to happen before the base Clear replaces m_retorno.
        // Notes which that answer did not mention keep their protocol data.
        for (std::size_t i = 0; i < m_retorno->ProtDFe.Count(); ++i) {
            notes::NotaFiscal *nota = notaDaChave(notas, m_retorno->ProtDFe[i].chDFe);
            if (!nota)
                continue;
            document::TProcNFe &proc = nota->NFe().procNFe;
            proc.verAplic.clear();
            proc.chNFe.clear();
            proc.nProt.clear();
            proc.digVal.clear();
            proc.xMotivo.clear();
            proc.xMsg.clear();
            proc.dhRecbto = {};
            proc.cStat = 0;
            proc.cMsg = 0;
        }
    }
    // Status is set after this call, as the base Clear covers both receipt services and leaves it
    // to each subclass.
    TNFeConsultaRecibo::Clear();
    Status = codes::TStatusFisNFe::stNFeRetRecepcao;
    Protocolo.clear();
    ChaveNFe.clear();
}

bool TNFeRetRecepcao::Executar()
{
    TFisNFe &fis = FisNFe();
    fis.setStatus(codes::TStatusFisNFe::stNFeRetRecepcao);
    // Its destructor returns the component to idle on every way out, including an exception from a
    // query or from attaching a protocol.
    struct Ocioso
    {
        TFisNFe &fis;
        ~Ocioso() { fis.setStatus(codes::TStatusFisNFe::stIdle); }
    } ocioso{fis};

    const TWebServicesConf &ws = ConfiguracoesNFe().WebServices();
    // The wait is a callable that may be unset; then the queries follow each other without a
    // pause.
    if (fis.Aguardar)
        fis.Aguardar(int(ws.AguardarConsultaRet));
    // Never below 1000, whatever the settings say, so the authority is not asked in rapid
    // succession.
    const int intervalo = int(std::max(1000u, ws.IntervaloTentativas()));
    // The first query is not counted as a retry. With Tentativas at 3 there are up to four queries
    // and three waits; with 0 there is one query and no wait.
    for (int tentativa = 0;; ++tentativa) {
        if (!TNFeConsultaRecibo::Executar())
            break;
        if (tentativa >= ws.Tentativas())
            break;
        if (fis.Aguardar)
            fis.Aguardar(intervalo);
    }
    // Protocols are attached only when the lot is finished. If the attempts run out first, the
    // notes stay untouched and cStat keeps the last answer's code.
    return cStat == 104 && AnexarProtocolos();
}

// Leaves the status alone: the guard in Executar sets it to idle once, after the last attempt.
void TNFeRetRecepcao::EncerrarServico()
{
    RestaurarConexao();
}

bool TNFeRetRecepcao::AnexarProtocolos()
{
    const TProtDFeCollection &protocolos = m_retorno->ProtDFe;
    if (protocolos.Count() > 0) {
        // Taken before the loop, so the first protocol's reason is already in place if attaching
        // one of them throws.
        xMotivo = QString::fromStdString(protocolos[0].xMotivo);
        Msg = xMotivo;
    }
    notes::TNotasFiscais &notas = NotasFiscais();
    for (std::size_t i = 0; i < protocolos.Count(); ++i) {
        const TProtDFeCollectionItem &p = protocolos[i];
        notes::NotaFiscal *nota = notaDaChave(notas, p.chDFe);
        // A protocol for a note no longer in the collection is passed over without an error.
        if (!nota)
            continue;
        document::TProcNFe protocolo;
        protocolo.tpAmb = p.tpAmb;
        protocolo.verAplic = p.verAplic;
        protocolo.chNFe = p.chDFe;
        protocolo.dhRecbto = p.dhRecbto;
        protocolo.nProt = p.nProt;
        protocolo.digVal = p.digVal;
        protocolo.cStat = p.cStat;
        protocolo.xMotivo = p.xMotivo;
        protocolo.cMsg = p.cMsg;
        protocolo.xMsg = p.xMsg;
        // May throw on a digest mismatch; the notes handled before that keep their protocol and
        // the remaining ones are not reached.
        AnexarProtocolo(*nota, protocolo, p.XMLprotDFe);
    }

    // Only an authorised note counts: a denied one is processed but may not be used.
    bool algumaAutorizada = false;
    QString pendentes;
    // Goes through all notes of the collection and not just the protocols, so a note the answer
    // left out is listed as unconfirmed too.
    for (int i = 0; i < notas.Count(); ++i) {
        const notes::NotaFiscal &nota = notas[i];
        if (nota.Autorizada()) {
            algumaAutorizada = true;
            continue;
        }
        // Note 15 with status 204 and text "X" adds the line "15->204-X".
        pendentes += QString::number(nota.NFe().Ide.nNF) + QStringLiteral("->")
                     + QString::number(nota.cStat()) + QLatin1Char('-')
                     + QString::fromStdString(nota.Msg()) + FimDeLinha;
    }
    // Replaces the reason set above even if other notes were authorised, so a true result can come
    // with a message that lists the rest.
    if (!pendentes.isEmpty())
        Msg = QStringLiteral("Nota(s) não confirmadas:") + FimDeLinha + pendentes;
    if (protocolos.Count() > 0) {
        ChaveNFe = QString::fromStdString(protocolos[0].chDFe);
        Protocolo = QString::fromStdString(protocolos[0].nProt);
        // Overwrites the lot's 104 with the status of the first protocol. Executar has tested for
        // 104 by then, so this must not move ahead of that test.
        cStat = protocolos[0].cStat;
    }
    return algumaAutorizada;
}

QString TNFeRetRecepcao::TextoLog() const
{
    // Reads the reader and not the members, because AnexarProtocolos replaces cStat and xMotivo
    // with the first protocol's values while the log describes the lot.
    const TRetConsReciDFe &r = *m_retorno;
    return QStringLiteral("Versão Layout: %1 ").arg(QString::fromStdString(r.versao)) + FimDeLinha
           + QStringLiteral("Ambiente: %1 ").arg(lotAmbiente(r.tpAmb)) + FimDeLinha
           + QStringLiteral("Versão Aplicativo: %1 ").arg(QString::fromStdString(r.verAplic))
           + FimDeLinha + QStringLiteral("Recibo: %1 ").arg(QString::fromStdString(r.nRec))
           + FimDeLinha + QStringLiteral("Status Código: %1 ").arg(r.cStat) + FimDeLinha
           + QStringLiteral("Status Descrição: %1 ").arg(QString::fromStdString(r.xMotivo))
           + FimDeLinha + QStringLiteral("UF: %1 ").arg(lotUF(r.cUF)) + FimDeLinha
           + QStringLiteral("cMsg: %1 ").arg(r.cMsg) + FimDeLinha
           + QStringLiteral("xMsg: %1 ").arg(QString::fromStdString(r.xMsg)) + FimDeLinha;
}

QString TNFeRetRecepcao::TextoErro(const std::exception &) const
{
    return QStringLiteral(
        "WebService Retorno de Recepção:\r\n- Inativo ou Inoperante tente novamente.");
}

// Every attempt for one receipt has the same prefix, the digits of that receipt.
QString TNFeRetRecepcao::PrefixoArquivo() const
{
    return soDigitos(Recibo());
}

TNFeRecibo::TNFeRecibo(TFisNFe &owner)
    : TNFeConsultaRecibo(owner)
{
}

void TNFeRecibo::Clear()
{
    // The shared reset runs first and leaves the status to be set here.
    TNFeConsultaRecibo::Clear();
    Status = codes::TStatusFisNFe::stNFeRecibo;
}

QString TNFeRecibo::TextoLog() const
{
    // The members still hold what TratarResposta copied. The receipt shown is the one asked for,
    // whereas TNFeRetRecepcao logs the one named in the answer.
    return QStringLiteral("Versão Layout: %1 ").arg(versao) + FimDeLinha
           + QStringLiteral("Ambiente: %1 ").arg(lotAmbiente(TpAmb)) + FimDeLinha
           + QStringLiteral("Versão Aplicativo: %1 ").arg(verAplic) + FimDeLinha
           + QStringLiteral("Recibo: %1 ").arg(Recibo()) + FimDeLinha
           + QStringLiteral("Status Código: %1 ").arg(cStat) + FimDeLinha
           + QStringLiteral("Status Descrição: %1 ").arg(xMotivo) + FimDeLinha
           + QStringLiteral("UF: %1 ").arg(lotUF(cUF)) + FimDeLinha;
}

// The same text for any exception; its own message is not included here.
QString TNFeRecibo::TextoErro(const std::exception &) const
{
    return QStringLiteral(
        "WebService Consulta Recibo:\r\n- Inativo ou Inoperante tente novamente.");
}

} // namespace kd::nfe::services
