/*
 * Performs HTTP and HTTPS requests over a CurlSession that is kept between calls, with a client
 * certificate given in memory, a limit on time without progress and an abort from another thread.
 * perform() follows redirects itself and calls performOnce() for each hop, which sets all options
 * anew on the session that sessionFor() returns. libcurl calls back into ExchangeCallbacks to open
 * and close sockets and to report progress. The open sockets are recorded in m_sockets under
 * m_socketMutex, so that abort() can shut them down while a request is blocked.
 */
#include "platform/net/httpsexchange.h"

#include "platform/net/curlsession.h"

#include <QUrl>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace kd::net {

namespace {

using Clock = std::chrono::steady_clock;

// Lives on the stack of performOnce() for one transfer and is handed to the progress callback.
// `stalled` records why the callback stopped the transfer, since libcurl reports a timeout and an
// abort with the same code.
struct TransferState
{
    HttpsExchange *exchange = nullptr;
    const HttpsExchangeSettings *settings = nullptr;
    Clock::time_point lastProgress;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    bool stalled = false;
};

// The certificate and key go straight into the TLS context: nothing reaches the disk, and a
// key that lives on a token signs the handshake there.
CURLcode installClientCertificate(CURL *, void *sslContext, void *userData)
{
    const auto *settings = static_cast<const HttpsExchangeSettings *>(userData);
    if (settings->clientCertificateDer.isEmpty())
        return CURLE_OK;
    auto *context = static_cast<SSL_CTX *>(sslContext);
    const auto *cursor = reinterpret_cast<const unsigned char *>(
        settings->clientCertificateDer.constData());
    // d2i_X509() moves the cursor it is given, hence the separate variable. It reads one
    // certificate; bytes after it are not used.
    X509 *certificate = d2i_X509(nullptr, &cursor, long(settings->clientCertificateDer.size()));
    if (!certificate)
        return CURLE_SSL_CERTPROBLEM;
    // The certificate goes in first, so OpenSSL can refuse a private key that does not belong to
    // it. A certificate without a key fails here too.
    const bool ok = SSL_CTX_use_certificate(context, certificate) == 1 && settings->clientKey
                    && SSL_CTX_use_PrivateKey(context, settings->clientKey.get()) == 1;
    // The context holds its own reference, so this one is released whether or not the calls
    // succeeded.
    X509_free(certificate);
    if (!ok) {
        // Empties OpenSSL's error queue for this thread, so a later TLS call does not pick up
        // these errors as its own.
        ERR_clear_error();
        return CURLE_SSL_CERTPROBLEM;
    }
    return CURLE_OK;
}

QString origin(const QUrl &url)
{
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return url.scheme().toLower() + QLatin1String("://") + url.host().toLower() + QLatin1Char(':')
           + QString::number(url.port(defaultPort));
}

bool containsLineBreak(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n');
}

QString noProxyList()
{
    QString list = qEnvironmentVariable("no_proxy", qEnvironmentVariable("NO_PROXY"));
    if (!list.isEmpty())
        list += QLatin1Char(',');
    return list + QStringLiteral("127.0.0.1,localhost,::1");
}

} // namespace

// Plain functions for libcurl's C interface. The socket functions receive the HttpsExchange as
// `clientp`, the progress function the TransferState of the running transfer.
struct ExchangeCallbacks
{
    static curl_socket_t open(void *clientp, curlsocktype, curl_sockaddr *address)
    {
        auto *exchange = static_cast<HttpsExchange *>(clientp);
        // The flag is tested and the socket recorded under one lock. Either abort() came first and
        // no socket is opened, or it comes later and finds the socket in m_sockets; there is no
        // gap between the two.
        std::lock_guard lock(exchange->m_socketMutex);
        if (exchange->m_aborted)
            return CURL_SOCKET_BAD;
        // SOCK_CLOEXEC keeps child processes from inheriting the connection.
        const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC,
                                address->protocol);
        if (fd >= 0)
            exchange->m_sockets.insert(fd);
        return fd >= 0 ? fd : CURL_SOCKET_BAD;
    }

    static int close(void *clientp, curl_socket_t fd)
    {
        auto *exchange = static_cast<HttpsExchange *>(clientp);
        // Removal and close share the lock. Otherwise the system could give the number to another
        // file after the close, and abort() would shut down that one.
        std::lock_guard lock(exchange->m_socketMutex);
        exchange->m_sockets.erase(fd);
        return ::close(fd);
    }

    static int progress(void *clientp, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
    {
        auto *state = static_cast<TransferState *>(clientp);
        // A return value other than 0 makes libcurl end the transfer with
        // CURLE_ABORTED_BY_CALLBACK.
        if (state->exchange->m_aborted)
            return 1;
        const Clock::time_point now = Clock::now();
        // Bytes in either direction restart the clock, so the limit applies to silence and not to
        // the whole transfer. With 30000 ms a download may take ten minutes as long as data keeps
        // coming, but a server that thinks for longer than 30 s before answering is cut off. A
        // limit of 0 or less turns the check off.
        if (down != state->lastDown || up != state->lastUp) {
            state->lastDown = down;
            state->lastUp = up;
            state->lastProgress = now;
            return 0;
        }
        const int limit = state->settings->timeoutMs;
        if (limit > 0 && now - state->lastProgress > std::chrono::milliseconds(limit)) {
            state->stalled = true;
            return 1;
        }
        return 0;
    }
};

HttpsExchange::HttpsExchange() = default;

CurlSession &HttpsExchange::sessionFor(const HttpsExchangeSettings &settings)
{
    // Everything that shapes the connection itself; a connection made for another
    // certificate or authority is never reused.
    QByteArray identity = settings.caFile.toUtf8() + '\0' + settings.clientCertificateDer + '\0'
                          + QByteArray::number(quintptr(settings.clientKey.get())) + '\0'
                          + QByteArray::number(int(settings.tlsVersion)) + '\0'
                          + settings.proxyHost.toUtf8() + '\0'
                          + QByteArray::number(settings.proxyPort) + '\0'
                          + settings.proxyUser.toUtf8() + '\0' + settings.proxyPassword.toUtf8();
    if (!m_session || identity != m_sessionSettings) {
        m_session = std::make_unique<CurlSession>();
        m_sessionSettings = std::move(identity);
    } else {
        // Same identity: the session object stays, and performOnce() sets its options again for
        // the next request.
        m_session->reset();
    }
    return *m_session;
}

// Destroying the session closes its remaining connections through ExchangeCallbacks::close, which
// uses m_socketMutex and m_sockets. Both members have to outlive m_session.
HttpsExchange::~HttpsExchange() = default;

void HttpsExchange::abort()
{
    std::lock_guard lock(m_socketMutex);
    // Set before the sockets are shut down and under the same lock, so open() cannot add one that
    // the loop misses. The sockets are shut down but not closed: libcurl still owns them and
    // closes them through its callback.
    m_aborted = true;
    // A request blocked in a read wakes up at once instead of at the next progress call.
    for (const int fd : m_sockets)
        ::shutdown(fd, SHUT_RDWR);
}

std::shared_ptr<evp_pkey_st> HttpsExchange::shareKey(evp_pkey_st *key)
{
    // Takes a reference of its own, so the caller keeps and frees its key independently. A null
    // key gives an empty pointer.
    if (!key || EVP_PKEY_up_ref(key) != 1)
        return {};
    return std::shared_ptr<evp_pkey_st>(key, [](evp_pkey_st *k) { EVP_PKEY_free(k); });
}

HttpResponse HttpsExchange::perform(const HttpsExchangeSettings &settings,
                                    const HttpExchangeRequest &request)
{
    // Upper case, because the method is compared with "GET" and "POST" further on. Method, body
    // and address are copies, since a redirect can change them.
    QByteArray method = request.method.toUpper();
    QByteArray body = request.body;
    QString url = request.url;
    const bool presentsCertificate = !settings.clientCertificateDer.isEmpty();
    for (int followed = 0;; ++followed) {
        QString redirect;
        HttpResponse response = performOnce(settings, method, url, body, request.headers,
                                            &redirect);
        const int status = response.status;
        // Any other status goes back to the caller as the final answer, and so does one of these
        // four without a target.
        const bool redirection = status == 301 || status == 302 || status == 303 || status == 307;
        if (!response.result.ok() || !redirection || redirect.isEmpty())
            return response;
        const QUrl next = QUrl(url).resolved(QUrl(redirect));
        // The company's certificate is shown to the host the services table names, never
        // to one a reply points at.
        if (presentsCertificate && origin(next) != origin(QUrl(url)))
            return response;
        // With a limit of 5, five redirects are followed and the sixth fails; with 0 the first one
        // does. The response keeps the status, headers and body of that last redirect.
        if (followed >= settings.maxRedirects) {
            response.transportCode = CURLE_TOO_MANY_REDIRECTS;
            response.result = NetResult::failure(
                NetError::Connection,
                QString::fromUtf8(curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS)));
            return response;
        }
        // A 303 turns every method into GET, while 301 and 302 do so only for POST. A PUT answered
        // with 301, or a POST answered with 307, is sent again with its method and body.
        if (status == 303 || (method == "POST" && (status == 301 || status == 302))) {
            method = "GET";
            body.clear();
        }
        // Fully encoded, because performOnce() parses the address in strict mode.
        url = next.toString(QUrl::FullyEncoded);
    }
}

HttpResponse HttpsExchange::performOnce(const HttpsExchangeSettings &settings,
                                        const QByteArray &method, const QString &url,
                                        const QByteArray &body, const QList<QByteArray> &headers,
                                        QString *redirect)
{
    HttpResponse response;
    // Common exit for errors found before the transfer starts: the status stays 0 and classify()
    // derives the NetError from the libcurl code.
    auto fail = [&](CURLcode code, const QString &text) {
        response.transportCode = code;
        response.result = NetResult::failure(CurlSession::classify(code), text);
        return response;
    };
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        || !CurlSession::isSafeHost(parsed.host()) || containsLineBreak(url.toUtf8())
        || containsLineBreak(method))
        return fail(CURLE_URL_MALFORMAT, QStringLiteral("Invalid address: %1").arg(url));
    for (const QByteArray &line : headers) {
        if (containsLineBreak(line))
            return fail(CURLE_BAD_FUNCTION_ARGUMENT, QStringLiteral("Invalid request header"));
    }
    // A request over a connection that is still open never reaches the socket callback, so the
    // flag is tested here as well.
    if (m_aborted)
        return fail(CURLE_ABORTED_BY_CALLBACK,
                    QString::fromUtf8(curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK)));

    CurlSession &session = sessionFor(settings);
    CURL *curl = session.handle();
    const QByteArray address = parsed.toEncoded();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    if (method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        // POST options carry the body, and only the word in the request line is replaced, for
        // example by PUT.
        if (method != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    // The server is always checked: against the given authorities, or the system's.
    session.setServerCheck(true, settings.caFile, false);
    long version = CURL_SSLVERSION_DEFAULT;
    switch (settings.tlsVersion) {
    case TlsVersion::Any:
        break;
    case TlsVersion::Tls1_0:
        // The first constant sets the lowest version and the second the highest, so together they
        // allow exactly one.
        version = long(CURL_SSLVERSION_TLSv1_0) | long(CURL_SSLVERSION_MAX_TLSv1_0);
        break;
    case TlsVersion::Tls1_1:
        version = long(CURL_SSLVERSION_TLSv1_1) | long(CURL_SSLVERSION_MAX_TLSv1_1);
        break;
    case TlsVersion::Tls1_2:
        version = long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2);
        break;
    case TlsVersion::Tls1_3:
        version = long(CURL_SSLVERSION_TLSv1_3) | long(CURL_SSLVERSION_MAX_TLSv1_3);
        break;
    case TlsVersion::Unsupported:
        return fail(CURLE_NOT_BUILT_IN, QStringLiteral("TLS version not supported"));
    }
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, version);
    // A new connection shakes hands in full and shows the certificate again, as one made by
    // a fresh handle did: only an open connection is reused, never a TLS session.
    curl_easy_setopt(curl, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    if (!settings.clientCertificateDer.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, installClientCertificate);
        // libcurl keeps this pointer and passes it on during a handshake, so `settings` must stay
        // valid until perform() returns.
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &settings);
    }

    if (settings.timeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(settings.timeoutMs));
    TransferState state;
    state.exchange = this;
    state.settings = &settings;
    // The clock starts before the connection is made, so time spent connecting counts as silence
    // too.
    state.lastProgress = Clock::now();
    // Without this libcurl does not call the progress function, and neither the silence limit nor
    // the abort test in it would work.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ExchangeCallbacks::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    // The socket functions get `this` and not `state`, because a connection kept for reuse can be
    // closed long after this call has returned.
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &ExchangeCallbacks::open);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &ExchangeCallbacks::close);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, this);

    QByteArray proxyHost;
    const QByteArray proxyUser = settings.proxyUser.trimmed().toUtf8();
    const QByteArray proxyPassword = settings.proxyPassword.toUtf8();
    const QByteArray noProxy = noProxyList().toLatin1();
    if (!settings.proxyHost.isEmpty()) {
        if (!CurlSession::isSafeHost(settings.proxyHost))
            return fail(CURLE_URL_MALFORMAT,
                        QStringLiteral("Invalid proxy host: \"%1\"").arg(settings.proxyHost));
        proxyHost = settings.proxyHost.toLatin1();
        curl_easy_setopt(curl, CURLOPT_PROXY, proxyHost.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        if (settings.proxyPort > 0)
            curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(settings.proxyPort));
        // HTTPS goes through a CONNECT tunnel; a plain HTTP request is handed to the proxy to
        // forward.
        curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL,
                         scheme == QLatin1String("https") ? 1L : 0L);
        if (!proxyUser.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
        }
    } else {
        // CURLOPT_PROXY is left unset, so libcurl takes a proxy from the environment, except for
        // the hosts in this list.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, noProxy.constData());
    }

    // Built after the last early return, so the single free behind perform() is enough. libcurl
    // uses the list in place and needs it until then.
    curl_slist *list = nullptr;
    for (const QByteArray &line : headers)
        list = curl_slist_append(list, line.constData());
    list = curl_slist_append(list, "Expect:"); // no "100 Continue" round trip
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);

    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlSession::appendToBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CurlSession::appendHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);

    const NetResult result = session.perform({settings.proxyPassword});
    curl_slist_free_all(list);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    response.result = result;
    if (!result.ok()) {
        CURLcode code = session.lastCode();
        // The callback's stop arrives as CURLE_ABORTED_BY_CALLBACK; a stall is turned into a
        // timeout here, while a real abort keeps its code.
        if (state.stalled) {
            code = CURLE_OPERATION_TIMEDOUT;
            response.result = NetResult::failure(
                NetError::Connection, QStringLiteral("%1: no progress for %2 ms")
                                          .arg(QString::fromUtf8(curl_easy_strerror(code)))
                                          .arg(settings.timeoutMs));
        }
        response.transportCode = code;
        // A transfer that broke off after the status line may have left a 200 here, which must not
        // pass for a complete answer.
        response.status = 0;
        return response;
    }
    // The string belongs to the handle and lasts only until its next use, so it is copied at once.
    // It stays null when the answer names no target.
    char *location = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        *redirect = QString::fromUtf8(location);
    return response;
}

} // namespace kd::net
