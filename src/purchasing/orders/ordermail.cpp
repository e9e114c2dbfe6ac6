/*
 * Mails one order to its supplier and names the PDF that goes with it. The account comes from the
 * first configuration row, and its port stays text until send() checks it. send() stops before any
 * network work when the host or port is unusable; otherwise it builds the message and settings,
 * runs the client and turns the result into a text and title for the window.
 */
#include "purchasing/orders/ordermail.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace kd::purchasing::orders {

std::optional<int> OrderMailAccount::port() const
{
    // An empty text or "465x" fails the conversion, " 465 " gives 465, and 70000 is refused
    // because a TCP port ends at 65535.
    bool ok = false;
    const int value = portText.trimmed().toInt(&ok);
    if (!ok || value <= 0 || value > 65535)
        return std::nullopt;
    return value;
}

OrderMailAccount OrderMailAccount::fromConfiguration(db::Connection &connection)
{
    OrderMailAccount account;
    QSqlQuery q = db::exec(
        connection, db::Dialect(connection)
                        .firstRows(QStringLiteral("select HOST_EMAIL, PORTA_EMAIL, USER_EMAIL"
                                                  " from C000001 order by CODIGO"),
                                   1));
    // Without a configuration row the fields stay empty, and send() then answers with
    // unconfigured().
    if (q.next()) {
        account.host = q.value(0).toString().trimmed();
        account.portText = q.value(1).toString();
        account.user = q.value(2).toString().trimmed();
    }
    return account;
}

OrderMail::OrderMail(OrderMailAccount account, QString password, Log log)
    : m_account(std::move(account))
    , m_password(std::move(password))
    , m_log(std::move(log))
{
}

OrderMailOutcome OrderMail::send(const OrderMailRequest &request) const
{
    auto log = [this](const QString &text) {
        if (m_log)
            m_log(text);
    };
    OrderMailOutcome outcome;
    const std::optional<int> port = m_account.port();
    // This outcome is only handed back; nothing is written to the log, unlike the results after
    // the client has run.
    if (m_account.host.isEmpty() || !port) {
        outcome.shown = unconfigured();
        outcome.shownTitle = QStringLiteral("Erro");
        return outcome;
    }

    net::MailMessage message;
    message.fromAddress = request.senderAddress.trimmed();
    message.fromName = request.senderName.trimmed();
    message.to = {request.to.trimmed()};
    message.subject = request.assunto + QStringLiteral(" - ") + request.senderName.trimmed();
    message.body = request.mensagem;
    message.charset = "iso-8859-1";
    // An empty path, or one that names no file, does not stop the mail: it goes out without an
    // attachment.
    if (!request.attachment.isEmpty() && QFileInfo(request.attachment).isFile())
        message.attachments.append(net::MailAttachment{request.attachment, {}, {}, {}});

    net::SmtpSettings settings;
    settings.host = m_account.host;
    settings.port = *port;
    // TLS starts with the connection itself, so the configured port must be one where the server
    // expects that, not a STARTTLS port.
    settings.security = net::SmtpSecurity::ImplicitTls;
    settings.user = m_account.user;
    settings.password = m_password;
    settings.caFile = m_caFile;

    const net::NetResult result = net::SmtpClient(settings).send(message);
    if (result.ok()) {
        log(QStringLiteral("FEMAIL - Mensagem enviada com sucesso!"));
        outcome.sent = true;
        outcome.shown = QStringLiteral("Mensagem enviada com sucesso!");
        outcome.shownTitle = QStringLiteral("Informação");
        return outcome;
    }
    // The client's messages never hold the password; the server's reply is not trusted to
    // leave it out, so it is taken out here as well.
    QString reason = result.message;
    // The test for an empty password is needed: replacing an empty string in a QString inserts the
    // new text around every character, so "ab" would become "***a***b***".
    if (!m_password.isEmpty())
        reason.replace(m_password, QStringLiteral("***"));
    outcome.shownTitle = QStringLiteral("Erro");
    if (result.error == net::NetError::Connection || result.error == net::NetError::Authentication
        || result.error == net::NetError::Certificate) {
        log(QStringLiteral("FEMAIL - Erro na conexão ou autenticação: ") + reason);
        outcome.shown = QStringLiteral("EMAIL - Erro na conexão ou autenticação: ") + reason;
    } else {
        log(QStringLiteral("FEMAIL - Erro ao enviar a mensagem: ") + reason);
        outcome.shown = QStringLiteral("EMAIL - Erro ao enviar a mensagem: ") + reason;
    }
    return outcome;
}

QString orderPdfPath(const QString &programFolder, const QString &numero,
                     const QString &supplierName)
{
    QString name = numero + QLatin1Char('-') + supplierName.trimmed();
    // The loop runs before "PDF/" is put in front, so that slash survives. NUMERO is covered too:
    // "12" and "A/B Ltda" give PDF/12-A_B Ltda.pdf.
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            c = QLatin1Char('_');
    }
    return QDir(programFolder).filePath(QStringLiteral("PDF/") + name + QStringLiteral(".pdf"));
}

} // namespace kd::purchasing::orders
