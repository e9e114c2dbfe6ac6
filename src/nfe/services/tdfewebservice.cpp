/*
 * Runs one web-service call of a fiscal-document component, from its settings to the interpreted
 * reply. Executar drives the steps in a fixed order: HTTP settings and service address, message,
 * envelope, files of the request, transmission, reply, files of the reply. The steps pass data
 * through shared fields: DadosMsg goes into EnvelopeSoap, Transmitir fills RetornoWS with the raw
 * reply, and RetWS holds the part that ConferirResposta requires. Steps that end in
 * naoImplementado have no usable default, so a concrete service has to supply them. The text
 * helpers at the end pull elements out of XML and decode numeric references.
 */
#include "nfe/services/tdfewebservice.h"

#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/tgerador.h"
#include "nfe/model/xml/timezone.h"
#include "nfe/services/tfisdfe.h"
#include "platform/dialogs/dialogs.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>

namespace kd::nfe::services {

namespace {

[[noreturn]] void falharDFe(const QString &msg)
{
    throw EFisDFeException(msg.toStdString());
}

// Lower-cases a copy first, so the capitalised element name of an XML signature matches as well.
bool temAssinatura(const QByteArray &xml)
{
    return xml.toLower().contains("<signature");
}

} // namespace

TDFeWebService::TDFeWebService(TFisDFe &owner)
    : SoapVersion(QStringLiteral("soap12"))
    , SoapEnvelopeAtributtes(
          QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                         "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\""))
    , HeaderElement(QStringLiteral("nfeCabecMsg"))
    , BodyElement(QStringLiteral("nfeDadosMsg"))
    , m_owner(owner)
{
    // Qualified because virtual dispatch does not reach a derived class while the base is being
    // constructed.
    TDFeWebService::Clear();
}

TDFeWebService::~TDFeWebService() = default;

TConfiguracoes &TDFeWebService::Configuracoes() const
{
    return m_owner.Configuracoes();
}

// Leaves by exception through falharDFe, which is why TratarResposta and GerarVersaoDadosSoap can
// end without returning a value.
void TDFeWebService::naoImplementado(const char *passo) const
{
    falharDFe(QString::fromLatin1(passo) + QStringLiteral(" não implementado para: ")
              + className());
}

// The log handler sees every non-empty message first. A box follows only if the handler left
// tratado false, the caller asked for display and Visualizar is on.
void TDFeWebService::RegistrarLog(const QString &msg, bool exibir)
{
    if (msg.isEmpty())
        return;
    bool tratado = false;
    m_owner.FazerLog(msg, tratado);
    if (tratado || !exibir || !Configuracoes().WebServices().Visualizar)
        return;
    auto mostrar = [msg] { dialogs::information(QString(), msg); };
    // A call on a worker thread shows its box on the window's thread.
    QCoreApplication *app = QCoreApplication::instance();
    // The blocking call holds the worker until the box is closed. Used from the application's own
    // thread it would deadlock, hence the comparison.
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, mostrar, Qt::BlockingQueuedConnection);
    else
        mostrar();
}

void TDFeWebService::LevantarErro(const QString &msg, const std::exception *e)
{
    m_owner.GerarException(msg, e);
}

// Copied anew for every call, so a setting changed between two calls takes effect on the next one.
void TDFeWebService::AplicarConfiguracoesHTTP()
{
    const TWebServicesConf &ws = Configuracoes().WebServices();
    ssl::TDFeSSL &ssl = m_owner.SSL();
    ssl.setSSLHttpLib(Configuracoes().Geral().SSLHttpLib());
    ssl.ProxyHost = ws.ProxyHost();
    ssl.ProxyPort = ws.ProxyPort();
    ssl.ProxyUser = ws.ProxyUser();
    ssl.ProxyPass = ws.ProxyPass();
    ssl.TimeOut = ws.TimeOut;
    ssl.TimeOutPorThread = ws.TimeOutPorThread;
    ssl.SSLType = ws.SSLType;
    ssl.CAFileHTTPS = ws.ArquivoCA();
}

// Clear comes before the Definir steps so that nothing from the previous call survives into this
// one. URL, Servico and SoapAction are then checked as soon as they have been defined.
void TDFeWebService::PrepararServico()
{
    AplicarConfiguracoesHTTP();
    Clear();
    DefinirURL();
    if (URL.isEmpty())
        LevantarErro(QStringLiteral("URL não definida para: ") + className());
    DefinirServicoEAction();
    if (Servico.isEmpty())
        LevantarErro(QStringLiteral("Servico não definido para: ") + className());
    if (SoapAction.isEmpty())
        LevantarErro(QStringLiteral("SoapAction não definido para: ") + className());
    // An empty SoapAction counts as forgotten, so a service that really sends none sets "*". It
    // passes the check above and is emptied only here.
    if (SoapAction == QLatin1String("*"))
        SoapAction.clear();
}

void TDFeWebService::DefinirServicoEAction()
{
    Servico.clear();
    SoapAction.clear();
    naoImplementado("DefinirServicoEAction");
}

void TDFeWebService::DefinirURL()
{
    naoImplementado("DefinirURL");
}

void TDFeWebService::DefinirDadosMsg()
{
    DadosMsg.clear();
    naoImplementado("DefinirDadosMsg");
}

// SoapVersion is used as the namespace prefix, so it must match the one declared in
// SoapEnvelopeAtributtes: "soap12" goes with xmlns:soap12. Servico becomes the default namespace
// of both the header and the body element. DadosMsg is inserted unescaped and must already be
// well-formed XML without a declaration of its own.
void TDFeWebService::MontarEnvelope()
{
    const QByteArray v = SoapVersion.toUtf8();
    QByteArray texto = "<" + v + ":Envelope " + SoapEnvelopeAtributtes.toUtf8() + ">";
    // An empty HeaderElement drops the whole header, and MontarCabecalho is then not called.
    if (!HeaderElement.isEmpty()) {
        const QByteArray h = HeaderElement.toUtf8();
        texto += "<" + v + ":Header><" + h + " xmlns=\"" + Servico.toUtf8() + "\">"
                 + MontarCabecalho().toUtf8() + "</" + h + "></" + v + ":Header>";
    }
    const QByteArray b = BodyElement.toUtf8();
    texto += "<" + v + ":Body><" + b + " xmlns=\"" + Servico.toUtf8() + "\">" + DadosMsg + "</" + b
             + "></" + v + ":Body></" + v + ":Envelope>";
    EnvelopeSoap = texto;
}

void TDFeWebService::gravar(const QString &ending, const QByteArray &conteudo)
{
    // Everything inside the component is UTF-8, signed or not.
    m_owner.Gravar(PrefixoArquivo() + QLatin1Char('-') + ending, conteudo,
                   Configuracoes().Arquivos().PathSalvar(), true);
}

// Two independent switches: Geral.Salvar keeps the bare message, WebServices.Salvar the full
// envelope. An empty ArqEnv turns both off.
void TDFeWebService::GravarEnvio()
{
    if (ArqEnv.isEmpty())
        return;
    if (Configuracoes().Geral().Salvar)
        gravar(ArqEnv + QStringLiteral(".xml"), DadosMsg);
    if (Configuracoes().WebServices().Salvar)
        gravar(ArqEnv + QStringLiteral("-soap.xml"), EnvelopeSoap);
}

void TDFeWebService::GravarResposta()
{
    if (ArqResp.isEmpty())
        return;
    if (Configuracoes().Geral().Salvar)
        gravar(ArqResp + QStringLiteral(".xml"), RetWS);
    if (Configuracoes().WebServices().Salvar)
        gravar(ArqResp + QStringLiteral("-soap.xml"), RetornoWS);
}

// Checks the certificate's expiry, completes the envelope and sends it, repeating for as long as
// OnTransmitError asks. There is no limit on attempts here, so the handler has to stop by itself.
void TDFeWebService::Transmitir()
{
    RetWS.clear();
    RetornoWS.clear();

    const TCertificadosConf &cert = Configuracoes().Certificados();
    ssl::TDFeSSL &ssl = m_owner.SSL();
    const bool temCertificado = !cert.NumeroSerie().isEmpty() || !cert.DadosPFX().isEmpty()
                                || !cert.ArquivoPFX().isEmpty();
    // Without a configured certificate the facade is not asked for a date. An invalid date skips
    // the check instead of failing it.
    if (temCertificado && cert.VerificarValidade) {
        const QDateTime vencimento = ssl.CertDataVenc();
        if (vencimento.isValid() && m_owner.Agora() > vencimento)
            falharDFe(QStringLiteral("Data de Validade do Certificado já expirou: ")
                      + vencimento.toString(QStringLiteral("dd/MM/yyyy")));
    }

    QByteArray envelope = EnvelopeSoap;
    // An empty MimeType counts as XML. An envelope that holds a signature or already declares
    // UTF-8 goes out exactly as built.
    if ((MimeType.isEmpty() || MimeType.contains(QLatin1String("xml"), Qt::CaseInsensitive))
        && !temAssinatura(envelope) && !ssl::xmlDeclaradoUtf8(envelope))
        envelope.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

    bool retentar = false;
    do {
        retentar = false;
        bool tratado = false;
        RetWS.clear();
        RetornoWS.clear();
        int codigoHttp = 0;
        int codigoInterno = 0;
        try {
            // The handler replaces the facade entirely and fills RetornoWS itself. Only a non-zero
            // codigoInterno is a failure here; an HTTP code such as 500 alone raises nothing.
            if (m_owner.OnTransmit) {
                m_owner.OnTransmit(envelope, URL, SoapAction, MimeType, RetornoWS, codigoHttp,
                                   codigoInterno);
                if (codigoInterno != 0)
                    falharDFe(QStringLiteral("Erro ao Transmitir"));
            } else {
                try {
                    RetornoWS = ssl.Enviar(envelope, URL, SoapAction, MimeType,
                                           AuthorizationHeader);
                } catch (...) {
                    // Read before rethrowing, since the outer catch passes both codes to
                    // OnTransmitError.
                    codigoHttp = ssl.HTTPResultCode();
                    codigoInterno = ssl.InternalErrorCode();
                    throw;
                }
                codigoHttp = ssl.HTTPResultCode();
                codigoInterno = ssl.InternalErrorCode();
            }
        } catch (const std::exception &) {
            if (!m_owner.OnTransmitError)
                throw;
            m_owner.OnTransmitError(codigoHttp, codigoInterno, URL, envelope, SoapAction, retentar,
                                    tratado);
            // A retry wins over tratado. With tratado alone the loop ends normally, and the caller
            // goes on with whatever RetornoWS holds, possibly nothing.
            if (!retentar && !tratado)
                throw;
        }
    } while (retentar);
}

bool TDFeWebService::TratarResposta()
{
    naoImplementado("TratarResposta");
}

// Expects RetWS to have been extracted already. If it is empty, the raw reply is added to the
// error text, so the server's own message is not lost.
void TDFeWebService::ConferirResposta()
{
    if (!RetWS.isEmpty())
        return;
    QString texto = QStringLiteral("Erro ao obter resposta do webservice.");
    if (!RetornoWS.isEmpty())
        texto += QLatin1Char('\n') + QString::fromUtf8(RetornoWS);
    falharDFe(texto);
}

QString TDFeWebService::UrlWsdl() const
{
    return m_owner.GetNameSpaceURI() + QStringLiteral("/wsdl/");
}

// DadosMsg is replaced only when signing succeeds; on failure it keeps its earlier value and
// msgErro precedes the cause. signatureNode and selectionNamespaces have no effect.
void TDFeWebService::AssinarMensagem(const QByteArray &xml, const QString &docElement,
                                     const QString &infElement, const QString &msgErro,
                                     const QString &signatureNode,
                                     const QString &selectionNamespaces,
                                     const QString &idSignature)
{
    Q_UNUSED(signatureNode);
    Q_UNUSED(selectionNamespaces);
    try {
        DadosMsg = m_owner.SSL().Assinar(xml, docElement, infElement, idSignature);
    } catch (const std::exception &e) {
        QString texto = msgErro;
        if (!texto.isEmpty())
            texto += QLatin1Char('\n');
        LevantarErro(texto + QString::fromUtf8(e.what()));
    }
}

QString TDFeWebService::MontarCabecalho()
{
    return CabecalhoUF() + GerarVersaoDadosSoap();
}

QString TDFeWebService::GerarVersaoDadosSoap()
{
    naoImplementado("GerarVersaoDadosSoap");
}

// Uses the numeric code of the state: the default UF "SP" gives 35.
QString TDFeWebService::CabecalhoUF() const
{
    return QStringLiteral("<cUF>") + QString::number(Configuracoes().WebServices().UFCodigo())
           + QStringLiteral("</cUF>");
}

// Fourteen digits with a resolution of one second, taken at each write, so the request and reply
// files of one call can carry different prefixes.
QString TDFeWebService::PrefixoArquivo() const
{
    return m_owner.Agora().toString(QStringLiteral("yyyyMMddhhmmss"));
}

// EnvelopeSoap, URL, Servico and SoapAction are left alone; later steps overwrite them.
void TDFeWebService::Clear()
{
    DadosMsg.clear();
    RetornoWS.clear();
    RetWS.clear();
    Msg.clear();
}

bool TDFeWebService::Executar()
{
    // One operation of a component at a time; the same thread may nest its calls.
    if (!m_owner.iniciarOperacao())
        throw EFisDFeException(
            "O componente já está executando outra operação. Aguarde o seu término.");
    // Declared only after iniciarOperacao succeeded, so a refused call does not release the
    // operation of another. The destructor covers every exit, exceptions included.
    struct Liberar
    {
        TFisDFe &fis;
        ~Liberar() { fis.encerrarOperacao(); }
    } liberar{m_owner};

    RegistrarLog(QStringLiteral("Inicio ") + className());
    // Outside the try block: if preparation fails, EncerrarServico is not run.
    PrepararServico();
    bool resultado = false;
    try {
        DefinirDadosMsg();
        MontarEnvelope();
        GravarEnvio();
        try {
            Transmitir();
            try {
                resultado = TratarResposta();
            } catch (...) {
                // A reply that could not be interpreted is still logged and saved before the error
                // travels on.
                RegistrarLog(TextoLog(), true);
                GravarResposta();
                throw;
            }
            RegistrarLog(TextoLog(), true);
            GravarResposta();
        } catch (const std::exception &e) {
            resultado = false;
            // Should this return instead of throwing, the call still reaches EncerrarServico and
            // reports false.
            LevantarErro(TextoErro(e), &e);
        }
    } catch (...) {
        EncerrarServico();
        throw;
    }
    EncerrarServico();
    return resultado;
}

void TDFeWebService::AplicarOpcoesGerador(xml::TGeradorOpcoes &opcoes) const
{
    const TGeralConf &geral = Configuracoes().Geral();
    opcoes.FormatoAlerta = geral.FormatoAlerta().toStdString();
    opcoes.RetirarAcentos = geral.RetirarAcentos;
    opcoes.RetirarEspacos = geral.RetirarEspacos;
    opcoes.IdentarXML = geral.IdentarXML;
    opcoes.QuebraLinha = Configuracoes().WebServices().QuebradeLinha.toStdString();
    // Goes to the shared time-zone instance and not into opcoes, so the effect outlasts this
    // generator's options.
    xml::InstanciaTimeZoneConf().Assign(Configuracoes().WebServices().TimeZoneConf);
}

// Returns the trimmed inner text of the first element with this local name, under any prefix or
// none. The captured prefix is reused for the closing tag, so "soap:Body" is closed only by
// "soap:Body". An absent or unclosed element gives an empty result.
QByteArray TDFeWebService::ConteudoDoElemento(const QByteArray &xml, const QString &nomeLocal)
{
    const QString texto = QString::fromUtf8(xml);
    const QRegularExpression abertura(QStringLiteral("<((?:[A-Za-z_][\\w.-]*:)?)%1(\\s[^>]*)?>")
                                          .arg(QRegularExpression::escape(nomeLocal)));
    QRegularExpressionMatch m = abertura.match(texto);
    while (m.hasMatch()) {
        // A self-closed element with attributes has no content, so the search moves on to the next
        // opening.
        if (m.captured(2).endsWith(QLatin1Char('/'))) {
            m = abertura.match(texto, m.capturedEnd());
            continue;
        }
        const QString fecho = QStringLiteral("</") + m.captured(1) + nomeLocal;
        const qsizetype inicio = m.capturedEnd();
        const qsizetype fim = texto.indexOf(fecho, inicio);
        if (fim < 0)
            return {};
        return texto.mid(inicio, fim - inicio).trimmed().toUtf8();
    }
    return {};
}

// Replaces numeric character references by their characters: decimal 225 and hexadecimal xE1 both
// become "á".
QByteArray TDFeWebService::SemReferencias(const QByteArray &xml)
{
    static const QRegularExpression referencia(QStringLiteral("&#(x[0-9A-Fa-f]+|[0-9]+);"));
    const QString texto = QString::fromUtf8(xml);
    QString resultado;
    resultado.reserve(texto.size());
    qsizetype de = 0;
    for (auto it = referencia.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        resultado += QStringView(texto).mid(de, m.capturedStart() - de);
        const QString numero = m.captured(1);
        bool ok = false;
        const uint codigo = numero.startsWith(QLatin1Char('x')) ? numero.mid(1).toUInt(&ok, 16)
                                                                : numero.toUInt(&ok, 10);
        // References to these five characters stay encoded; decoding 60, for instance, would turn
        // text into the start of a tag.
        const bool marcacao = codigo == '<' || codigo == '>' || codigo == '&' || codigo == '"'
                              || codigo == '\'';
        // Zero, surrogates, values above 0x10FFFF and numbers too large for uint are copied
        // through unchanged.
        if (ok && !marcacao && codigo > 0 && codigo <= 0x10FFFF
            && !(codigo >= 0xD800 && codigo <= 0xDFFF)) {
            const char32_t c = codigo;
            resultado += QString::fromUcs4(&c, 1);
        } else {
            resultado += m.captured(0);
        }
        de = m.capturedEnd();
    }
    resultado += QStringView(texto).mid(de);
    return resultado.toUtf8();
}

} // namespace kd::nfe::services
