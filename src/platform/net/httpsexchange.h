#pragma once

#include "platform/net/httpsclient.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>

struct evp_pkey_st;

namespace kd::net {
class CurlSession;
} // namespace kd::net

// One HTTP(S) request as the fiscal web services need it: the client certificate handed over
// in memory (a key on a token works too), the server always checked against the given
// authorities, a time-out on connecting and on any stretch without progress, the TLS version
// pinned when asked, redirections followed by hand, and a cut from another thread.
// A reply with any HTTP status is a completed exchange; transport failures (refused
// connection, TLS, time-out, cut) leave status 0 and set `transportCode` and the message.
// Requests of one exchange share one libcurl handle and so its open connection, as long as
// the certificate, key, authorities, TLS version and proxy stay the same: a lot of notes or a
// distribution loop shakes hands once.
namespace kd::net {

enum class TlsVersion { Any, Tls1_0, Tls1_1, Tls1_2, Tls1_3, Unsupported };

struct HttpsExchangeSettings
{
    QString caFile;                  // the trusted authorities; empty: the system's
    QByteArray clientCertificateDer; // empty: no client certificate
    std::shared_ptr<evp_pkey_st> clientKey;
    TlsVersion tlsVersion = TlsVersion::Any;
    int timeoutMs = 0; // <= 0: no limit
    QString proxyHost; // empty: the environment's proxy, never for loopback
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
    int maxRedirects = 10;
};

struct HttpExchangeRequest
{
    QByteArray method = "GET";
    QString url;
    QByteArray body;
    QList<QByteArray> headers; // whole lines, "Name: value"
};

class HttpsExchange
{
public:
    HttpsExchange();
    ~HttpsExchange();
    HttpsExchange(const HttpsExchange &) = delete;
    HttpsExchange &operator=(const HttpsExchange &) = delete;

    HttpResponse perform(const HttpsExchangeSettings &settings,
                         const HttpExchangeRequest &request);

    // From any thread: the running request (or the next one) ends at once with
    // CURLE_ABORTED_BY_CALLBACK; its connection is shut down.
    void abort();
    bool aborted() const { return m_aborted; }

    // A shared reference to a key that stays valid while any request uses it.
    static std::shared_ptr<evp_pkey_st> shareKey(evp_pkey_st *key);

private:
    HttpResponse performOnce(const HttpsExchangeSettings &settings, const QByteArray &method,
                             const QString &url, const QByteArray &body,
                             const QList<QByteArray> &headers, QString *redirect);

    // The handle for these settings: the kept one, or a new one when they changed.
    CurlSession &sessionFor(const HttpsExchangeSettings &settings);

    friend struct ExchangeCallbacks;
    std::atomic<bool> m_aborted{false};
    std::mutex m_socketMutex;
    std::set<int> m_sockets;
    // Last: its connection closes through the socket callbacks above.
    std::unique_ptr<CurlSession> m_session;
    QByteArray m_sessionSettings;
};

} // namespace kd::net
