/*
 * Sends a single mail through the configured account and leaves the outcome only in the text log,
 * since neither sending function returns a value. The four-argument EnviarFEmail loads the account
 * from the settings and passes it with a default log to the six-argument one, which builds the
 * message, maps the account onto the SMTP settings and picks the log line by the kind of result.
 */
#include "frame/email.h"

#include "frame/textlog.h"
#include "platform/net/smtpclient.h"
#include "platform/os/registry.h"

#include <QFileInfo>

namespace kd::frame {

namespace {

void writeLog(const TextLog &log, const QString &text)
{
    try {
        log.Logtxt(text);
    } catch (const TextLogError &) {
        // A log that cannot be written must not make the mail fail its caller.
    }
}

} // namespace

QString MailAccount::registryKey()
{
    return QStringLiteral("\\Software\\Varentis\\Kardomir\\Email");
}

MailAccount MailAccount::fromRegistry(const QString &registryFile)
{
    // An empty file name selects the default settings store; a given one makes the account come
    // from that file instead.
    const os::Registry registry = registryFile.isEmpty() ? os::Registry()
                                                         : os::Registry(registryFile);
    const QString key = registryKey();
    MailAccount account;
    account.host = registry.readString(key, QStringLiteral("Host"));
    bool ok = false;
    const int port = registry.readString(key, QStringLiteral("Porta")).toInt(&ok);
    // A missing, non-numeric, zero or negative port keeps the default of 465: "abc" fails the
    // conversion and "0" fails the range test, while "587" is taken.
    if (ok && port > 0)
        account.port = port;
    account.user = registry.readString(key, QStringLiteral("Usuario"));
    account.password = registry.readString(key, QStringLiteral("Senha"));
    account.sender = registry.readString(key, QStringLiteral("Remetente"));
    account.caFile = registry.readString(key, QStringLiteral("CertificadoCA"));
    return account;
}

void EnviarFEmail(const QString &Dest, const QString &Titulo, const QString &Anexo,
                  const QString &Corpo, const MailAccount &account, const TextLog &log)
{
    net::MailMessage message;
    message.fromAddress = account.sender;
    message.fromName = QStringLiteral("Brovast Automail");
    message.replyTo = account.sender;
    message.to = {Dest};
    message.subject = QStringLiteral("Brovast - ") + Titulo;
    message.body = Corpo;
    message.charset = "iso-8859-1";
    // A path that does not exist or names a folder is left out, and the mail still goes out
    // without it.
    if (!Anexo.isEmpty() && QFileInfo(Anexo).isFile())
        message.attachments.append(net::MailAttachment{Anexo, {}, {}, {}});

    net::SmtpSettings settings;
    settings.host = account.host;
    settings.port = account.port;
    settings.security = net::SmtpSecurity::ImplicitTls;
    settings.user = account.user;
    settings.password = account.password;
    settings.caFile = account.caFile;

    const net::NetResult result = net::SmtpClient(settings).send(message);
    if (result.ok()) {
        writeLog(log, QStringLiteral("FEMAIL - Mensagem enviada com sucesso!"));
    } else if (result.error == net::NetError::Connection
               || result.error == net::NetError::Authentication
               || result.error == net::NetError::Certificate) {
        writeLog(log,
                 QStringLiteral("FEMAIL - Erro na conexão ou autenticação: ") + result.message);
    } else {
        writeLog(log, QStringLiteral("FEMAIL - Erro ao enviar a mensagem: ") + result.message);
    }
}

void EnviarFEmail(const QString &Dest, const QString &Titulo, const QString &Anexo,
                  const QString &Corpo)
{
    // The account is read again at each call, so changed settings apply to the next mail.
    EnviarFEmail(Dest, Titulo, Anexo, Corpo, MailAccount::fromRegistry(), TextLog());
}

} // namespace kd::frame
