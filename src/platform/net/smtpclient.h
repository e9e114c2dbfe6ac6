#pragma once

#include "platform/net/mailmessage.h"
#include "platform/net/netresult.h"

#include <QString>

// Sends mail through an SMTP server: plain, STARTTLS or implicit TLS (port 465), with the
// account's user and password. Reports a server that cannot be reached or a refused TLS
// handshake as NetError::Connection, a refused log-in as NetError::Authentication, a
// refused sender or recipient as NetError::Rejected; no message holds the password.
namespace kd::net {

enum class SmtpSecurity { None, StartTls, ImplicitTls };

struct SmtpSettings
{
    QString host;
    int port = 465;
    SmtpSecurity security = SmtpSecurity::ImplicitTls;
    QString user; // empty: no log-in
    QString password;
    // The server's certificate is checked against the system's authorities and `caFile`;
    // a certificate that signs itself passes only when `acceptSelfSigned` is set.
    bool acceptSelfSigned = false;
    QString caFile;
    int connectTimeoutSeconds = 30;
    int timeoutSeconds = 300;
};

class SmtpClient
{
public:
    explicit SmtpClient(SmtpSettings settings);

    NetResult send(const MailMessage &message) const;

private:
    SmtpSettings m_settings;
};

NetResult sendMail(const SmtpSettings &settings, const MailMessage &message);

} // namespace kd::net
