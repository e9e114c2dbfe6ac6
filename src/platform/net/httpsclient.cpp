/*
 * Sends single HTTPS requests through libcurl and returns the answer, or the failure, in an
 * HttpResponse. The public calls all end in send(), which checks its input, opens the client
 * certificate for a POST, sets up a CurlSession of its own, performs the transfer and then reads
 * the status. Between calls the object keeps only its settings and the opened certificate. libcurl
 * reads the body, the header list and the certificate bytes in place, so they have to stay alive
 * until perform() returns.
 */
#include "platform/net/httpsclient.h"

#include "platform/net/curlsession.h"
#include "platform/net/pkcs12certificate.h"

#include <QUrl>

namespace kd::net {

namespace {

// Owns a libcurl header list, so every way out of send() frees it. The handle holds only a pointer
// to the list, so the object has to outlive the transfer.
class HeaderList
{
public:
    ~HeaderList() { curl_slist_free_all(m_list); }
    void append(const QByteArray &line) { m_list = curl_slist_append(m_list, line.constData()); }
    curl_slist *get() const { return m_list; }

private:
    curl_slist *m_list = nullptr;
};

// A line break inside a value that goes into a header would end that header and begin another one.
bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    // A missing header and a header with an empty value give the same empty result.
    return {};
}

HttpsClient::HttpsClient(HttpsSettings settings)
    : m_settings(std::move(settings))
{
}

// Defined here because Pkcs12Certificate is complete here; the header only declares it, and
// unique_ptr needs the full type to delete it.
HttpsClient::~HttpsClient() = default;

HttpResponse HttpsClient::postSoap(const QString &url, const QByteArray &envelope,
                                   const QString &action)
{
    // A quote would end the action parameter early, as the value is placed between quotes without
    // escaping.
    if (hasLineBreak(action) || action.contains(QLatin1Char('"'))) {
        HttpResponse response;
        response.result = NetResult::failure(NetError::InvalidInput,
                                             QStringLiteral("Invalid SOAP action"));
        return response;
    }
    return post(url, envelope,
                "application/soap+xml; charset=utf-8; action=\"" + action.toUtf8() + '"');
}

HttpResponse HttpsClient::post(const QString &url, const QByteArray &body,
                               const QByteArray &contentType)
{
    // The pointer, not the length, marks a POST, so an empty body is still posted.
    return send(url, &body, contentType);
}

HttpResponse HttpsClient::get(const QString &url)
{
    // The null body selects GET and also keeps the client certificate from being loaded or shown.
    return send(url, nullptr, {});
}

HttpResponse HttpsClient::send(const QString &url, const QByteArray *body,
                               const QByteArray &contentType)
{
    HttpResponse response;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https")
        || !CurlSession::isSafeHost(parsed.host()) || hasLineBreak(url)) {
        response.result = NetResult::failure(
            NetError::InvalidInput,
            QStringLiteral("Invalid HTTPS address: %1").arg(parsed.toDisplayString()));
        return response;
    }
    if (contentType.contains('\r') || contentType.contains('\n')) {
        response.result = NetResult::failure(NetError::InvalidInput,
                                             QStringLiteral("Invalid content type"));
        return response;
    }

    // Opened at the first POST and kept, so later ones do not read the file again. A failed load
    // leaves m_certificate null, and the next POST tries once more.
    if (body && !m_settings.certificatePath.isEmpty() && !m_certificate) {
        auto certificate = std::make_unique<Pkcs12Certificate>();
        QString error;
        if (!certificate->load(m_settings.certificatePath, m_settings.certificatePassword,
                               &error)) {
            response.result = NetResult::failure(NetError::Certificate, error);
            return response;
        }
        m_certificate = std::move(certificate);
    }

    CurlSession session;
    CURL *curl = session.handle();
    const QByteArray address = parsed.toEncoded();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    if (body) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->constData());
        // The explicit size lets the body contain zero bytes; without it libcurl would measure the
        // body with strlen().
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    session.setTimeouts(m_settings.connectTimeoutSeconds, m_settings.timeoutSeconds);
    session.setServerCheck(m_settings.verifyServer, m_settings.caFile, false);

    HeaderList headers;
    if (body)
        headers.append("Content-Type: " + contentType);
    headers.append("Expect:"); // no "100 Continue" round trip
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

    // With CURL_BLOB_NOCOPY libcurl reads the PEM bytes where they lie, so m_certificate must not
    // be replaced before perform() returns.
    curl_blob certBlob{};
    curl_blob keyBlob{};
    if (body && m_certificate) {
        certBlob.data = const_cast<char *>(m_certificate->certificateChainPem().constData());
        certBlob.len = size_t(m_certificate->certificateChainPem().size());
        certBlob.flags = CURL_BLOB_NOCOPY;
        keyBlob.data = const_cast<char *>(m_certificate->privateKeyPem().constData());
        keyBlob.len = size_t(m_certificate->privateKeyPem().size());
        keyBlob.flags = CURL_BLOB_NOCOPY;
        curl_easy_setopt(curl, CURLOPT_SSLCERT_BLOB, &certBlob);
        curl_easy_setopt(curl, CURLOPT_SSLCERTTYPE, "PEM");
        curl_easy_setopt(curl, CURLOPT_SSLKEY_BLOB, &keyBlob);
        curl_easy_setopt(curl, CURLOPT_SSLKEYTYPE, "PEM");
    }

    QByteArray proxyHost;
    const QByteArray proxyUser = m_settings.proxyUser.toUtf8();
    const QByteArray proxyPassword = m_settings.proxyPassword.toUtf8();
    if (!m_settings.proxyHost.isEmpty()) {
        if (!CurlSession::isSafeHost(m_settings.proxyHost)) {
            response.result = NetResult::failure(
                NetError::InvalidInput,
                QStringLiteral("Invalid proxy host: \"%1\"").arg(m_settings.proxyHost));
            return response;
        }
        proxyHost = m_settings.proxyHost.toLatin1();
        curl_easy_setopt(curl, CURLOPT_PROXY, proxyHost.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(m_settings.proxyPort));
        // Asks the proxy for a CONNECT tunnel, so TLS runs through to the server and the proxy
        // does not see the request itself.
        curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
        if (!proxyUser.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            // libcurl picks a method from those the proxy offers, which can cost an extra round
            // trip.
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
        }
    } else {
        // No proxy from the environment either: the settings decide.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }

    // The callbacks fill the response while perform() runs, so a transfer that breaks off can
    // leave part of a body and its headers behind.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlSession::appendToBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CurlSession::appendHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);

    response.result = session.perform({m_settings.certificatePassword, m_settings.proxyPassword});
    // Stays 0 when no answer arrived.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    if (!response.result.ok()) {
        // The proxy's answer to CONNECT has a status of its own, apart from the server's. On 407
        // only the kind of error changes; the message from perform() stays.
        long proxyStatus = 0;
        curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &proxyStatus);
        if (proxyStatus == 407)
            response.result.error = NetError::Authentication;
    }
    return response;
}

} // namespace kd::net
