/*
 * Mails a quote to its customer as a PDF and keeps the password of the sending account. sendQuote
 * goes through fixed steps: look up quote and customer, export the PDF, read the account, settle
 * the address, check the port, send. The first step that fails ends it with a MailOutcome, so the
 * PDF has already been exported when the account or address turns out to be missing.
 */
#include "quotes/mail/quotemail.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/net/smtpclient.h"
#include "platform/os/paths.h"
#include "platform/os/registry.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace kd::quotes::mail {

namespace {

const QString kPasswordKey = QStringLiteral("\\Software\\Varentis\\Kardomir\\Email");
const QString kPasswordName = QStringLiteral("PassOrc");

// A mail error text may repeat what was sent, so the password is masked before the text is shown.
// The empty test is needed: replacing an empty string in "ab" would put *** before, between and
// after the letters.
QString withoutSecret(QString text, const QString &secret)
{
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("***"));
    return text;
}

} // namespace

QString storedQuotePassword()
{
    return os::Registry().readString(kPasswordKey, kPasswordName);
}

// An empty password deletes the stored one, and a value that was not there also counts as success.
// QuoteMailAccount::read then falls back to the ini file's PassOrc.
bool storeQuotePassword(const QString &password)
{
    os::Registry registry;
    if (password.isEmpty())
        return registry.deleteValue(kPasswordKey, kPasswordName)
               || !registry.valueExists(kPasswordKey, kPasswordName);
    return registry.writeString(kPasswordKey, kPasswordName, password);
}

QuoteMailAccount QuoteMailAccount::read(const QString &iniPath)
{
    text::IniFile ini;
    ini.load(iniPath);
    const QString section = QStringLiteral("Email");
    QuoteMailAccount a;
    a.host = ini.value(section, QStringLiteral("HostOrc"));
    a.port = ini.value(section, QStringLiteral("PortOrc"));
    a.user = ini.value(section, QStringLiteral("UserOrc"));
    a.assunto = ini.value(section, QStringLiteral("AssuntoOrc"));
    a.mensagem = ini.value(section, QStringLiteral("Mensagem"));
    a.padrao = ini.value(section, QStringLiteral("PadraoOrc"));
    a.password = storedQuotePassword();
    // The registry wins; the ini entry is read when the registry gives an empty text.
    if (a.password.isEmpty())
        a.password = ini.value(section, QStringLiteral("PassOrc"));
    return a;
}

// Number "000123" and customer "A/B Ltda" give "000123-A_B Ltda.pdf". Characters Windows reserves
// in file names, path separators among them, and control characters become underscores, so the
// name stays one file in the folder.
QString quotePdfName(const QString &number, const QString &customerName)
{
    QString name = number.trimmed() + QLatin1Char('-') + customerName.trimmed();
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : name) {
        if (reserved.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    }
    // A name of dots alone would climb folders.
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return name + QStringLiteral(".pdf");
}

MailOutcome sendQuote(const QuoteMailServices &s, const QString &quote)
{
    frame::Tfrmmodulo &m = *s.modulo;
    QSqlQuery q = db::exec(m.Conexao,
                           QStringLiteral("select o.CODIGO, o.CODCLIENTE, c.NOME, c.EMAIL from "
                                          "c000056 o left join c000007 c on c.CODIGO = "
                                          "o.CODCLIENTE where o.CODIGO = ?"),
                           {quote});
    // An unknown code ends here with no message; the caller has just the outcome.
    if (!q.next())
        return MailOutcome::Failed;
    const QString number = q.value(0).toString().trimmed();
    const QString customer = q.value(1).toString().trimmed();
    // The left join keeps a quote whose customer has no row in c000007, with NOME null; S/CLIE
    // then gets a fixed name, while another code without a row gets an empty one.
    const QString name = customer == QLatin1String("S/CLIE") && q.value(2).isNull()
                             ? QStringLiteral("CLIENTE ESPECIAL")
                             : q.value(2).toString().trimmed();
    QString address = q.value(3).toString().trimmed();

    // Plain joining, so baseFolder must end in a separator.
    const QString folder = s.baseFolder + QStringLiteral("PDF/");
    QDir().mkpath(folder);
    const QString pdf = folder + quotePdfName(number, name);
    // An earlier PDF of the same name is removed first, so that the file attached below comes from
    // this export.
    QFile::remove(pdf);
    QString error;
    if (!s.exportPdf || !s.exportPdf(quote, pdf, &error)) {
        dialogs::error(QStringLiteral("Erro"), error);
        return MailOutcome::PdfFailed;
    }

    const QuoteMailAccount account = QuoteMailAccount::read(
        os::resolveNoCase(s.programFolder + QStringLiteral("ini/com.ini")));
    if (account.host.isEmpty()) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Favor configurar a conta de email!"));
        return MailOutcome::NotConfigured;
    }
    if (address.isEmpty()) {
        address = dialogs::inputBox(QStringLiteral("Email"), QStringLiteral("Email do Cliente"),
                                    QString())
                      .trimmed();
        if (address.isEmpty())
            return MailOutcome::NoRecipient;
    }
    bool portOk = false;
    // Spaces around the number are accepted, other text is not: " 587 " passes as 587, while "0",
    // "70000" and "587a" stop here.
    const int port = account.port.trimmed().toInt(&portOk);
    if (!portOk || port <= 0 || port > 65535) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("'%1' não é um número de porta válido.").arg(account.port));
        return MailOutcome::Failed;
    }

    net::MailMessage message;
    message.fromAddress = account.padrao;
    message.fromName = account.padrao;
    message.to = {address};
    message.subject = account.assunto;
    message.highestPriority = true;
    // The middle element is itself a line break, so the joined text has two blank lines before the
    // thanks.
    message.body = QStringList{account.mensagem, QStringLiteral("\r\n"),
                               QStringLiteral("Obrigado pela preferencia")}
                       .join(QStringLiteral("\r\n"));
    message.attachments.append(net::MailAttachment{pdf, {}, {}, "application/pdf"});

    net::SmtpSettings settings;
    settings.host = account.host;
    settings.port = port;
    // Never in clear: implicit TLS on the SMTPS port, STARTTLS required on any other.
    settings.security = port == s.implicitTlsPort ? net::SmtpSecurity::ImplicitTls
                                                  : net::SmtpSecurity::StartTls;
    settings.user = account.user;
    settings.password = account.password;
    settings.caFile = s.caFile;

    const net::SmtpClient client(settings);
    net::NetResult result = client.send(message);
    // One more try, except where a second one cannot change the answer (a refused log-in, an
    // address or attachment we refuse to send).
    if (!result.ok() && result.error != net::NetError::Authentication
        && result.error != net::NetError::InvalidInput && result.error != net::NetError::LocalFile)
        result = client.send(message);
    if (result.ok()) {
        dialogs::information(QStringLiteral("Informação"),
                             QStringLiteral("Email enviado com sucesso"));
        return MailOutcome::Sent;
    }
    dialogs::error(QStringLiteral("Erro"), QStringLiteral("Erro ao Enviar Email!\rMensagem: ")
                                               + withoutSecret(result.message, account.password));
    return MailOutcome::Failed;
}

} // namespace kd::quotes::mail
