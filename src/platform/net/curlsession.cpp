/*
 * Wraps one libcurl easy handle and turns the outcome of a call into a NetResult. The expected
 * order is reset(), then the shared settings and the caller's own options through handle(), then
 * perform(), because reset() wipes what was set before. perform() sorts curl's code with
 * classify() and passes the message through scrub() before it leaves. The handle holds pointers to
 * the error buffer and, for self-signed certificates, to the session itself, so both must stay in
 * place while it is in use.
 */
#include "platform/net/curlsession.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>

namespace kd::net {

namespace {

// Sessions may be created on several threads at once, and curl's global set-up must run a single
// time before the first handle; call_once makes the other threads wait for it.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lets a certificate that signs itself pass the chain check; every other fault still fails.
int acceptSelfSignedOnly(int preverified, X509_STORE_CTX *store)
{
    if (preverified)
        return 1;
    const int error = X509_STORE_CTX_get_error(store);
    // Depth 0 is the server's own certificate. A self-signed certificate higher up the chain has
    // another error code and depth, so it is still refused.
    if (error == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT
        && X509_STORE_CTX_get_error_depth(store) == 0) {
        // Without this the forgiven error would stay in the verify result and could still fail the
        // connection after the handshake.
        X509_STORE_CTX_set_error(store, X509_V_OK);
        return 1;
    }
    return 0;
}

} // namespace

CurlSession::CurlSession()
{
    initialiseCurlOnce();
    m_handle = curl_easy_init();
    reset();
}

CurlSession::~CurlSession()
{
    if (m_handle)
        curl_easy_cleanup(m_handle);
}

// curl_easy_reset also forgets the error buffer and the two options below, so they are set again
// here.
void CurlSession::reset()
{
    curl_easy_reset(m_handle);
    m_errorBuffer[0] = '\0';
    m_acceptSelfSigned = false;
    m_caFile.clear();
    curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // Worker threads: no signals for time-outs of name look-ups.
    curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
    // A redirect is not followed; the caller receives the 3xx answer itself.
    curl_easy_setopt(m_handle, CURLOPT_FOLLOWLOCATION, 0L);
}

// Zero or a negative value leaves curl's default in force. FtpClient passes 0 as the total, which
// means no overall limit.
void CurlSession::setTimeouts(int connectSeconds, int totalSeconds)
{
    if (connectSeconds > 0)
        curl_easy_setopt(m_handle, CURLOPT_CONNECTTIMEOUT, long(connectSeconds));
    if (totalSeconds > 0)
        curl_easy_setopt(m_handle, CURLOPT_TIMEOUT, long(totalSeconds));
}

void CurlSession::setServerCheck(bool verify, const QString &caFile, bool acceptSelfSigned)
{
    curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYPEER, verify ? 1L : 0L);
    // For the host check, 2 means that the name in the certificate must match the host. The proxy
    // options repeat both checks for an HTTPS proxy.
    curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYHOST, verify ? 2L : 0L);
    curl_easy_setopt(m_handle, CURLOPT_PROXY_SSL_VERIFYPEER, verify ? 1L : 0L);
    curl_easy_setopt(m_handle, CURLOPT_PROXY_SSL_VERIFYHOST, verify ? 2L : 0L);
    m_caFile = caFile.toLocal8Bit();
    if (!m_caFile.isEmpty())
        curl_easy_setopt(m_handle, CURLOPT_CAINFO, m_caFile.constData());
    // With verify off the exception must stay off too: the hook sets SSL_VERIFY_PEER and would
    // switch the chain check on again.
    m_acceptSelfSigned = verify && acceptSelfSigned;
    if (m_acceptSelfSigned) {
        curl_easy_setopt(m_handle, CURLOPT_SSL_CTX_FUNCTION, &CurlSession::sslContextHook);
        curl_easy_setopt(m_handle, CURLOPT_SSL_CTX_DATA, this);
    }
}

// curl calls this once its own TLS options are in the context, so the callback set here replaces
// curl's verify setting. The host name check is done by curl separately and still applies.
CURLcode CurlSession::sslContextHook(CURL *, void *sslContext, void *)
{
    auto *context = static_cast<SSL_CTX *>(sslContext);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, acceptSelfSignedOnly);
    return CURLE_OK;
}

NetResult CurlSession::perform(const QStringList &secrets)
{
    // Emptied first, so a failure without details cannot show those of an earlier call.
    m_errorBuffer[0] = '\0';
    const CURLcode code = curl_easy_perform(m_handle);
    m_lastCode = code;
    if (code == CURLE_OK)
        return NetResult::success();
    QString text = QString::fromUtf8(curl_easy_strerror(code));
    const QString detail = QString::fromUtf8(m_errorBuffer).trimmed();
    // The general text for the code comes first, followed by the details when they add something.
    if (!detail.isEmpty() && detail != text)
        text += QStringLiteral(": ") + detail;
    return NetResult::failure(classify(code), scrub(text, secrets));
}

// The groups steer the callers: FtpClient logs in again after Connection or Authentication, and
// its connect() takes Rejected, which covers a refused QUOTE command, as a sign to retry without
// FEAT.
NetError CurlSession::classify(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return NetError::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
        return NetError::Connection;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return NetError::Authentication;
    case CURLE_SSL_CERTPROBLEM:
        return NetError::Certificate;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_QUOTE_ERROR:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_UPLOAD_FAILED:
        return NetError::Rejected;
    // curl reports a write error when a write callback accepts fewer bytes than it was given.
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
        return NetError::LocalFile;
    case CURLE_ABORTED_BY_CALLBACK:
        return NetError::Cancelled;
    case CURLE_URL_MALFORMAT:
        return NetError::InvalidInput;
    default:
        return NetError::Other;
    }
}

// Returning less than size * count would make curl stop the transfer.
size_t CurlSession::appendToBuffer(char *data, size_t size, size_t count, void *byteArray)
{
    static_cast<QByteArray *>(byteArray)->append(data, qsizetype(size * count));
    return size * count;
}

size_t CurlSession::appendHeaderLine(char *data, size_t size, size_t count, void *headerList)
{
    auto *headers = static_cast<HeaderList *>(headerList);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    // A status line opens a new answer, so the headers of the one before it are dropped.
    if (line.startsWith("HTTP/")) {
        headers->clear();
        return size * count;
    }
    const qsizetype colon = line.indexOf(':');
    // Splitting at the first colon keeps later ones in the value: "X: a:b" gives "X" and "a:b".
    // The blank line that ends the headers has no colon and is skipped.
    if (colon > 0)
        headers->append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return size * count;
}

QString CurlSession::scrub(QString text, const QStringList &secrets)
{
    for (const QString &secret : secrets) {
        // Replacing an empty string would put "***" between all the characters of the text.
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    }
    return text;
}

// Accepts a name of 1 to 253 characters or an address in brackets. Characters such as '/', '@' and
// '#' are refused because they would shift where the host ends in the URL.
bool CurlSession::isSafeHost(const QString &host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    if (host.startsWith(QLatin1Char('['))) {
        if (!host.endsWith(QLatin1Char(']')) || host.size() < 3)
            return false;
        // The brackets are cut off before the check: "[::1]" leaves "::1", while "[]" has already
        // failed the length test.
        for (QChar c : host.mid(1, host.size() - 2)) {
            if (!(c.isDigit()
                  || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                  || c == QLatin1Char(':') || c == QLatin1Char('.')))
                return false;
        }
        return true;
    }
    for (QChar c : host) {
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        if (!(letter || c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-')
              || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

// Writes *url on success and *error on failure, leaving the other untouched. The path is appended
// as it is, so it must already be percent-encoded and begin with '/'. Port 65535 passes; 0 and
// 65536 do not.
bool CurlSession::buildUrl(const QString &scheme, const QString &host, int port,
                           const QByteArray &encodedPath, QByteArray *url, QString *error)
{
    if (!isSafeHost(host)) {
        *error = QStringLiteral("Invalid host name: \"%1\"").arg(host);
        return false;
    }
    if (port <= 0 || port > 65535) {
        *error = QStringLiteral("Invalid port: %1").arg(port);
        return false;
    }
    *url = scheme.toLatin1() + "://" + host.toLatin1() + ':' + QByteArray::number(port)
           + encodedPath;
    return true;
}

} // namespace kd::net
