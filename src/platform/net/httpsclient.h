#pragma once

#include "platform/net/netresult.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

// HTTPS POST with the company's client certificate (a PKCS#12 file and its password), as
// the tax authority's SOAP 1.2 services want it. The server's certificate is checked unless
// a setting turns the check off; a proxy with its own account may stand in between. A
// certificate that cannot be opened is NetError::Certificate, an unreachable server or a
// failed handshake NetError::Connection, a refused proxy log-in NetError::Authentication.
// An answer with any HTTP status is a success of the call: the caller reads the status.
namespace kd::net {

class Pkcs12Certificate;

struct HttpsSettings
{
    QString certificatePath; // empty: no client certificate
    QString certificatePassword;
    bool verifyServer = true;
    QString caFile; // trusted in addition to the system's authorities
    int connectTimeoutSeconds = 30;
    int timeoutSeconds = 120;
    QString proxyHost; // empty: direct
    int proxyPort = 8080;
    QString proxyUser;
    QString proxyPassword;
};

struct HttpResponse
{
    NetResult result;
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // of the final answer, in order
    QByteArray body;
    int transportCode = 0; // libcurl's code of the failure, 0 when the exchange completed

    // The first header of that name, compared without regard to case.
    QByteArray header(const QByteArray &name) const;
};

class HttpsClient
{
public:
    explicit HttpsClient(HttpsSettings settings);
    ~HttpsClient();

    HttpResponse post(const QString &url, const QByteArray &body, const QByteArray &contentType);
    // Content type "application/soap+xml; charset=utf-8; action=\"<action>\"".
    HttpResponse postSoap(const QString &url, const QByteArray &envelope, const QString &action);
    // A download, such as the company's PKCS#12 file; no client certificate is sent.
    HttpResponse get(const QString &url);

private:
    HttpResponse send(const QString &url, const QByteArray *body, const QByteArray &contentType);

    HttpsSettings m_settings;
    std::unique_ptr<Pkcs12Certificate> m_certificate;
};

} // namespace kd::net
