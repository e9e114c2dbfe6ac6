/*
 * Sends HTTP requests for the certificate facade, on the caller's thread or on a worker with a
 * deadline. Enviar of an HTTP object fills the request fields and calls the virtual Execute, which
 * reads the connection settings, runs the exchange and stores the reply in the same object, where
 * the status is then checked. A worker has its own HTTP object with settings fixed beforehand and
 * takes the facade's mutex, so sends run one at a time. One that misses its deadline is aborted
 * and kept until it can be joined.
 */
#include "nfe/services/ssl/tdfesslhttp.h"

#include "nfe/model/xml/fisexception.h"
#include "nfe/services/ssl/tdfessl.h"
#include "platform/net/httpsexchange.h"

#include <chrono>

namespace kd::nfe::ssl {

namespace {

const QString mimePadrao = QStringLiteral("application/soap+xml; charset=utf-8");

// toStdString gives UTF-8, which the fromUtf8(e.what()) calls further down rely on to keep
// accented text intact.
[[noreturn]] void falhar(const QString &msg)
{
    throw EFisDFeException(msg.toStdString());
}

net::TlsVersion versaoTls(TSSLType tipo)
{
    switch (tipo) {
    case TSSLType::LT_all:
        return net::TlsVersion::Any;
    case TSSLType::LT_TLSv1:
        return net::TlsVersion::Tls1_0;
    case TSSLType::LT_TLSv1_1:
        return net::TlsVersion::Tls1_1;
    case TSSLType::LT_TLSv1_2:
        return net::TlsVersion::Tls1_2;
    case TSSLType::LT_TLSv1_3:
        return net::TlsVersion::Tls1_3;
    case TSSLType::LT_SSLv2:
    case TSSLType::LT_SSLv3:
    case TSSLType::LT_SSHv2:
        break;
    }
    return net::TlsVersion::Unsupported;
}

// The libcurl transport of every back-end but httpNone.
class TDFeHttpCurl final : public TDFeSSLHttpClass
{
public:
    using TDFeSSLHttpClass::TDFeSSLHttpClass;

    void Execute() override
    {
        // Must come before the settings are read: it resets the error fields that the catch below
        // fills in.
        ConfigurarConexao();
        const net::HttpsExchangeSettings *settings = nullptr;
        try {
            settings = &conexaoCurl();
        } catch (const std::exception &e) {
            // The certificate could not be handed over (a token without its PIN).
            m_lastErrorDesc = QString::fromUtf8(e.what());
            InternalErrorCode = 58; // libcurl's "problem with the local client certificate"
            throw;
        }
        net::HttpExchangeRequest request;
        request.method = Method.toLatin1();
        request.url = URL;
        request.body = DataReq;
        // A GET gets no Content-Type, nor does a request with an empty MimeType, which is how
        // HTTPPost of the facade leaves it.
        if (!MimeType.isEmpty() && request.method != "GET")
            request.headers.append("Content-Type: " + MimeType.toUtf8());
        request.headers.append("Accept-Charset: utf-8");
        if (!SoapAction.isEmpty())
            request.headers.append("SOAPAction: \"" + SoapAction.toUtf8() + '"');
        for (const QString &linha : HeaderReq)
            request.headers.append(linha.toUtf8());
        const net::HttpResponse response = m_exchange.perform(*settings, request);
        // Codes, headers and body are stored before the failure is raised, because Enviar quotes
        // them in its own message.
        HTTPResultCode = response.status;
        InternalErrorCode = response.transportCode;
        m_lastErrorDesc = response.result.ok() ? QString() : response.result.message;
        for (const auto &[nome, valor] : response.headers)
            HeaderResp.append(QString::fromUtf8(nome + ": " + valor));
        DataResp = response.body;
        if (!response.result.ok())
            falhar(m_lastErrorDesc);
    }

    void Abortar() override { m_exchange.abort(); }

private:
    // Defined further down, where ConexaoHTTP is a complete type.
    const net::HttpsExchangeSettings &conexaoCurl();

    net::HttpsExchange m_exchange;
};

} // namespace

struct ConexaoHTTP
{
    net::HttpsExchangeSettings settings;
};

TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL &owner)
    : m_owner(owner)
    , m_conexao(std::make_unique<ConexaoHTTP>())
{
    Clear();
}

// Defaulted here and not in the header, since the unique_ptr can delete ConexaoHTTP only where the
// type is complete.
TDFeSSLHttpClass::~TDFeSSLHttpClass() = default;

// Resets the reply side alone; body, headers and URL of the request are already set when Execute
// calls this.
void TDFeSSLHttpClass::ConfigurarConexao()
{
    DataResp.clear();
    HeaderResp.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
    m_lastErrorDesc.clear();
}

void TDFeSSLHttpClass::Execute()
{
    // With no exchange made the result code stays 0, so Enviar on this class ends in its "Erro
    // Interno" exception.
    ConfigurarConexao();
}

void TDFeSSLHttpClass::Clear()
{
    DataResp.clear();
    DataReq.clear();
    HeaderReq.clear();
    HeaderResp.clear();
    HTTPResultCode = 0;
    InternalErrorCode = 0;
    URL.clear();
    Method.clear();
    SoapAction.clear();
    MimeType.clear();
}

void TDFeSSLHttpClass::HTTPMethod(const QString &aMethod, const QString &aURL)
{
    Method = aMethod;
    URL = aURL;
    Execute();
}

QByteArray TDFeSSLHttpClass::Enviar(const QByteArray &conteudoXML, const QString &aURL,
                                    const QString &aSoapAction, const QString &aMimeType,
                                    const QString &aAuthorizationHeader)
{
    DataReq.clear();
    QString metodo = QStringLiteral("GET");
    if (!conteudoXML.isEmpty()) {
        metodo = QStringLiteral("POST");
        DataReq = conteudoXML;
    }
    HeaderReq.clear();
    if (!aAuthorizationHeader.isEmpty())
        HeaderReq.append(QStringLiteral("Authorization: ") + aAuthorizationHeader);
    SoapAction = aSoapAction;
    MimeType = aMimeType;
    bool ok = false;
    try {
        HTTPMethod(metodo, aURL);
        // Accepts 200, 201 and 202. A 204 or a 500 is raised below even though the exchange itself
        // went through.
        ok = HTTPResultCode >= 200 && HTTPResultCode <= 202;
    } catch (const std::exception &e) {
        // Told below with the codes and the reply; a transport that failed without saying why
        // in its description gives the failure's own text there.
        if (m_lastErrorDesc.isEmpty())
            m_lastErrorDesc = QString::fromUtf8(e.what());
    }
    // The URL is the last arg(), and the description and body are joined with +, so a "%1" inside
    // any of them is not taken for a placeholder.
    if (!ok)
        falhar(QStringLiteral("Erro Interno: %1\r\nErro HTTP: %2\r\nURL: %3")
                   .arg(InternalErrorCode)
                   .arg(HTTPResultCode)
                   .arg(URL)
               + QStringLiteral("\r\n") + LastErrorDesc() + QStringLiteral("\r\n")
               + QString::fromUtf8(DataResp));
    return DataResp;
}

void TDFeSSLHttpClass::FixarConexao()
{
    // Cleared first so that conexao() reads the facade again. If that raises, the object stays
    // unfixed and the next request rebuilds the settings.
    m_conexaoFixa = false;
    conexao();
    m_conexaoFixa = true;
}

// Unless fixed, the settings are rebuilt on each request, so a changed proxy, time-out or
// certificate counts from the next one. They are stored at the very end; a failure here leaves the
// previous ones in place.
const ConexaoHTTP &TDFeSSLHttpClass::conexao()
{
    if (m_conexaoFixa)
        return *m_conexao;
    net::HttpsExchangeSettings s;
    s.caFile = m_owner.CAFileHTTPS;
    s.tlsVersion = versaoTls(m_owner.SSLType);
    s.timeoutMs = m_owner.TimeOut;
    s.proxyHost = m_owner.ProxyHost.trimmed();
    // An empty or non-numeric port becomes 0.
    s.proxyPort = m_owner.ProxyPort.trimmed().toInt();
    s.proxyUser = m_owner.ProxyUser;
    s.proxyPassword = m_owner.ProxyPass;
    // Uses a certificate that is already loaded and never loads one itself; without one the
    // request goes out with no client certificate. Reaching the key may raise for a token, which
    // Execute reports as code 58.
    if (m_owner.UseCertificateHTTP && m_owner.CertificadoLido()) {
        s.clientCertificateDer = QByteArray::fromBase64(
            m_owner.DadosCertificado().DERBase64.toLatin1());
        s.clientKey = net::HttpsExchange::shareKey(m_owner.SSLCryptClass().chavePrivada());
        if (s.clientKey == nullptr)
            falhar(QStringLiteral("Certificado sem chave privada"));
    }
    m_conexao->settings = std::move(s);
    return *m_conexao;
}

const net::HttpsExchangeSettings &TDFeHttpCurl::conexaoCurl()
{
    return conexao().settings;
}

std::unique_ptr<TDFeSSLHttpClass> newHttpClass(TDFeSSL &owner, TSSLHttpLib lib)
{
    if (lib == TSSLHttpLib::httpNone)
        return std::make_unique<TDFeSSLHttpClass>(owner);
    return std::make_unique<TDFeHttpCurl>(owner);
}

// --- the send thread

TDFeSendThread::TDFeSendThread(TDFeSSL *aDFeSSL, TSSLHttpLib lib, const QByteArray &aConteudoXML,
                               const QString &aURL, const QString &aSoapAction,
                               const QString &aMimeType, const QString &aAuthorizationHeader)
{
    if (!aDFeSSL || aConteudoXML.isEmpty() || aURL.isEmpty())
        falhar(QStringLiteral("TDFeSendThread, parâmetros inválidos"));
    m_lock = aDFeSSL->lockEnvio();
    // The worker gets its own object, so its reply fields do not mix with those of the facade's
    // object. A failure while fixing the settings reaches the caller directly, before any thread
    // exists.
    m_http = newHttpClass(*aDFeSSL, lib);
    // Taken here, so the worker never reads the facade while the caller changes or frees it.
    m_http->FixarConexao();
    m_conteudo = aConteudoXML;
    m_url = aURL;
    m_soapAction = aSoapAction;
    m_mimeType = aMimeType;
    m_authorization = aAuthorizationHeader;
    // Started last, because run() reads the members assigned above.
    m_thread = std::thread([this] { run(); });
}

TDFeSendThread::~TDFeSendThread()
{
    // Abort comes first so that the join does not have to wait for a request to run its full
    // course. The join still blocks until run() returns.
    Abort();
    if (m_thread.joinable())
        m_thread.join();
}

void TDFeSendThread::run()
{
    QByteArray resposta;
    QString erro;
    try {
        // Held for the request alone and released before the result is published. The failure is
        // kept as text, since an exception leaving the thread function would end the process.
        std::lock_guard lock(*m_lock);
        resposta = m_http->Enviar(m_conteudo, m_url, m_soapAction, m_mimeType, m_authorization);
    } catch (const std::exception &e) {
        erro = QString::fromUtf8(e.what());
    }
    {
        std::lock_guard estado(m_estado);
        m_response = resposta;
        m_exceptMessage = erro;
        m_terminado = true;
    }
    // Set after the result is published; from here on Abort does nothing.
    m_done = true;
    m_terminou.notify_all();
}

void TDFeSendThread::Abort()
{
    // The exchange lets Abortar run at most once, even when an explicit Abort is followed by the
    // destructor's. Done() does not look at this flag, so an aborted send counts as done only when
    // run() has ended.
    if (!m_done.exchange(true))
        m_http->Abortar();
}

bool TDFeSendThread::Done() const
{
    std::lock_guard estado(m_estado);
    return m_terminado || !m_response.isEmpty() || !m_exceptMessage.isEmpty();
}

// The predicate covers a thread that ended before the call, so 0 works as a plain check without
// waiting.
bool TDFeSendThread::esperar(int ms) const
{
    std::unique_lock estado(m_estado);
    return m_terminou.wait_for(estado, std::chrono::milliseconds(ms),
                               [this] { return m_terminado; });
}

QByteArray TDFeSendThread::Response() const
{
    std::lock_guard estado(m_estado);
    return m_response;
}

QString TDFeSendThread::ExceptMessage() const
{
    std::lock_guard estado(m_estado);
    return m_exceptMessage;
}

// --- the facade's sends

void TDFeSSL::setSSLHttpLib(TSSLHttpLib value)
{
    // The test of m_http matters for the first call: m_httpLib starts as httpNone, and asking for
    // that value must still create the object.
    if (value == m_httpLib && m_http)
        return;
    m_http = newHttpClass(*this, value);
    m_httpLib = value;
}

QByteArray TDFeSSL::Enviar(const QByteArray &conteudoXML, const QString &aURL,
                           const QString &aSoapAction, const QString &aMimeType,
                           const QString &aAuthorizationHeader)
{
    // Loaded on the calling thread before either path, because conexao() takes just what is
    // already loaded.
    if (UseCertificateHTTP)
        CarregarCertificadoSeNecessario();
    const QString mime = aMimeType.isEmpty() ? mimePadrao : aMimeType;
    // Sends given up earlier and ended since are joined here.
    std::erase_if(m_abandonados, [](const auto &envio) { return envio->esperar(0); });

    if (!TimeOutPorThread) {
        std::lock_guard lock(*m_lockEnvio);
        return m_http->Enviar(conteudoXML, aURL, aSoapAction, mime, aAuthorizationHeader);
    }

    // The deadline in milliseconds: whole seconds gave up at once below 1000.
    using Clock = std::chrono::steady_clock;
    // The deadline also covers the worker's wait for the mutex, while the direct path above waits
    // for it without limit. A zero or negative TimeOut puts the deadline at now.
    const Clock::time_point prazo = Clock::now() + std::chrono::milliseconds(std::max(0, TimeOut));
    auto envio = std::make_unique<TDFeSendThread>(this, m_httpLib, conteudoXML, aURL, aSoapAction,
                                                  mime, aAuthorizationHeader);
    while (!envio->Done()) {
        const auto resta
            = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - Clock::now()).count();
        if (resta <= 0)
            break;
        // Waits in slices of at most 50 ms and wakes early when the thread ends; with 120 ms left
        // the waits are about 50, 50 and 20.
        envio->esperar(int(std::min<long long>(resta, 50)));
    }
    // Copied out before the move below leaves envio null.
    const QByteArray resposta = envio->Response();
    const QString erro = envio->ExceptMessage();
    if (!envio->Done()) {
        envio->Abort();
        // Kept instead of destroyed here, since the destructor would join and hold the caller past
        // the deadline.
        m_abandonados.push_back(std::move(envio));
    }
    if (!erro.isEmpty())
        falhar(QStringLiteral("Erro na thread de envio: ") + erro);
    if (resposta.isEmpty())
        falhar(QStringLiteral("Timeout - Não foi possível obter a resposta do servidor"));
    return resposta;
}

QByteArray TDFeSSL::HTTPGet(const QString &aURL)
{
    // Drops headers, SOAPAction and body left by an earlier request on this shared object.
    m_http->Clear();
    m_http->HTTPMethod(QStringLiteral("GET"), aURL);
    return m_http->DataResp;
}

QByteArray TDFeSSL::HTTPPost(const QByteArray &aDataToSend, const QString &aURL)
{
    m_http->Clear();
    m_http->DataReq = aDataToSend;
    m_http->HTTPMethod(QStringLiteral("POST"), aURL);
    return m_http->DataResp;
}

void TDFeSSL::HTTPMethod(const QString &aMethod, const QString &aURL)
{
    // Does not clear first, so request fields set through SSLHttpClass() are sent along.
    m_http->HTTPMethod(aMethod, aURL);
}

int TDFeSSL::HTTPResultCode() const
{
    // Tells of the facade's own object; a send made with TimeOutPorThread does not change it.
    return m_http->HTTPResultCode;
}

int TDFeSSL::InternalErrorCode() const
{
    return m_http->InternalErrorCode;
}

} // namespace kd::nfe::ssl
