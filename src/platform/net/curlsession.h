#pragma once

#include "platform/net/netresult.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <curl/curl.h>

// One libcurl easy handle with the options every client of this folder shares. Internal to
// platform/net: the public headers do not include libcurl. The handle keeps its connection
// between calls, so an FTP session logs in once.
namespace kd::net {

class CurlSession
{
public:
    CurlSession();
    ~CurlSession();
    CurlSession(const CurlSession &) = delete;
    CurlSession &operator=(const CurlSession &) = delete;

    CURL *handle() const { return m_handle; }

    // Clears the options of the last call; the open connection stays.
    void reset();

    void setTimeouts(int connectSeconds, int totalSeconds);
    // Server check: on by default. `caFile` adds trusted certificates to the system's;
    // `acceptSelfSigned` lets through a server certificate that signs itself (and nothing
    // else: a wrong host name or an expired certificate still fail).
    void setServerCheck(bool verify, const QString &caFile, bool acceptSelfSigned);

    // Runs the prepared call. The error text names curl's reason and the server's last
    // words, with every secret of `secrets` blanked out.
    NetResult perform(const QStringList &secrets);
    CURLcode lastCode() const { return m_lastCode; }

    // "scheme://host:port" + path, refusing a host that could change the address.
    static bool buildUrl(const QString &scheme, const QString &host, int port,
                         const QByteArray &encodedPath, QByteArray *url, QString *error);
    static bool isSafeHost(const QString &host);
    static NetError classify(CURLcode code);
    static QString scrub(QString text, const QStringList &secrets);

    // Write callbacks: the body into a QByteArray, the header lines of the last answer (a
    // proxy's CONNECT answer or a "100 Continue" comes first) into a list of name and value.
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;
    static size_t appendToBuffer(char *data, size_t size, size_t count, void *byteArray);
    static size_t appendHeaderLine(char *data, size_t size, size_t count, void *headerList);

private:
    static CURLcode sslContextHook(CURL *curl, void *sslContext, void *userData);

    CURL *m_handle = nullptr;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray m_caFile;
    bool m_acceptSelfSigned = false;
    CURLcode m_lastCode = CURLE_OK;
};

} // namespace kd::net
