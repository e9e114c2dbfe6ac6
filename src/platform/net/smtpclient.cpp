/*
 * Sends one message over SMTP with libcurl. send() has MimeWriter compose the whole mail first, so
 * a bad address or an unreadable attachment fails before a session is set up. It then sets the
 * security, log-in and envelope on a new CurlSession and lets curl pull the text through
 * readPayload(). The composed bytes, the payload and the recipient list are locals that curl only
 * points to, so they must live until perform() returns.
 */
#include "platform/net/smtpclient.h"

#include "platform/net/curlsession.h"
#include "platform/net/mimewriter.h"

#include <algorithm>
#include <cstring>

namespace kd::net {

namespace {

struct Payload
{
    const QByteArray *bytes;
    qsizetype offset = 0;
};

// Called by curl until it returns 0, which ends the mail. With 40000 bytes and room for 16384, the
// calls return 16384, 16384, 7232 and then 0.
size_t readPayload(char *buffer, size_t size, size_t count, void *userData)
{
    auto *payload = static_cast<Payload *>(userData);
    const size_t room = size * count;
    const size_t left = size_t(payload->bytes->size() - payload->offset);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, payload->bytes->constData() + payload->offset, n);
    payload->offset += qsizetype(n);
    return n;
}

class RecipientList
{
public:
    ~RecipientList() { curl_slist_free_all(m_list); }
    void append(const QString &address)
    {
        const QByteArray item = '<' + address.toLatin1() + '>';
        // curl copies the string, so item may go, but the list itself stays ours to free.
        m_list = curl_slist_append(m_list, item.constData());
    }
    curl_slist *get() const { return m_list; }

private:
    curl_slist *m_list = nullptr;
};

} // namespace

SmtpClient::SmtpClient(SmtpSettings settings)
    : m_settings(std::move(settings))
{
}

NetResult SmtpClient::send(const MailMessage &message) const
{
    QByteArray mime;
    QString error;
    if (!MimeWriter::compose(message, &mime, &error)) {
        // The kind is read from the wording of compose(): its attachment error begins with "Cannot
        // read". Changing that text there would turn the result into InvalidInput.
        const NetError kind = error.startsWith(QStringLiteral("Cannot read"))
                                  ? NetError::LocalFile
                                  : NetError::InvalidInput;
        return NetResult::failure(kind, error);
    }

    const bool implicit = m_settings.security == SmtpSecurity::ImplicitTls;
    QByteArray url;
    if (!CurlSession::buildUrl(implicit ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                               m_settings.host, m_settings.port, {}, &url, &error))
        return NetResult::failure(NetError::InvalidInput, error);

    CurlSession session;
    CURL *curl = session.handle();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // CURLUSESSL_ALL makes the transfer fail if the server does not upgrade to TLS, rather than go
    // on in plain text. Implicit TLS needs no upgrade, as the smtps scheme encrypts from the
    // start.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     m_settings.security == SmtpSecurity::StartTls ? long(CURLUSESSL_ALL)
                                                                   : long(CURLUSESSL_NONE));
    session.setTimeouts(m_settings.connectTimeoutSeconds, m_settings.timeoutSeconds);
    session.setServerCheck(true, m_settings.caFile, m_settings.acceptSelfSigned);

    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    // Without a user no log-in is set up, and a password given alone is ignored.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }

    const QByteArray from = '<' + message.fromAddress.toLatin1() + '>';
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    RecipientList recipients;
    // The server delivers by this list, not by the headers, so blind copies must be in it. An
    // address given twice is listed twice.
    for (const QStringList *list : {&message.to, &message.cc, &message.bcc}) {
        for (const QString &address : *list)
            recipients.append(address);
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());

    Payload payload{&mime};
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readPayload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &payload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);

    NetResult result = session.perform({m_settings.password});
    // curl reports a refused MAIL FROM or RCPT TO as a send error.
    if (result.error == NetError::Connection
        && (result.message.contains(QStringLiteral("RCPT failed"))
            || result.message.contains(QStringLiteral("MAIL failed"))))
        result.error = NetError::Rejected;
    return result;
}

NetResult sendMail(const SmtpSettings &settings, const MailMessage &message)
{
    return SmtpClient(settings).send(message);
}

} // namespace kd::net
