#include "mimereader.h"
#include "smtpstandin.h"
#include "testcertificates.h"

#include "platform/net/smtpclient.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kd::net;
using namespace kd::net::test;

namespace {

const std::string accountUser = "automail@loja.test";
const std::string accountPassword = "S3nh@-do-Correio";

SmtpSettings settingsFor(int port, SmtpSecurity security)
{
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.security = security;
    s.user = QString::fromStdString(accountUser);
    s.password = QString::fromStdString(accountPassword);
    s.connectTimeoutSeconds = 5;
    s.timeoutSeconds = 20;
    return s;
}

// The smallest message that sends successfully; tests change single fields of it. The charset is
// left at its default, which the first test sees as iso-8859-1.
MailMessage simpleMessage()
{
    MailMessage m;
    m.fromAddress = QStringLiteral("automail@loja.test");
    m.fromName = QStringLiteral("Brovast Automail");
    m.to = {QStringLiteral("cliente@exemplo.test")};
    m.subject = QStringLiteral("Brovast - Teste");
    m.body = QStringLiteral("Olá");
    return m;
}

QString writeAttachment(const QByteArray &bytes)
{
    // The space and the accented letters in the name make the attachment header need encoding,
    // which a plain ASCII name would not test.
    const QString path = scratchFolder(QStringLiteral("mail")) + "/NFe 3523 ação.pdf";
    QFile file(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a QString.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The QFile closes as it goes out of scope, so the bytes are on disk before the caller
    // attaches the file.
    return path;
}

} // namespace

TEST(SmtpClient, MessageArrivesWithSubjectLatin1BodyAndAttachment)
{
    SmtpStandin server(SmtpStandin::Mode::Plain, accountUser, accountPassword);
    QByteArray pdf("%PDF-1.4\n");
    // Since 7 shares no factor with 256, the sequence 0, 7, 14 and so on passes through all 256
    // byte values before repeating. The attachment therefore contains NUL, CR, LF and high bytes,
    // and any text conversion on the way would show.
    for (int i = 0; i < 3000; ++i)
        pdf += char(i * 7 % 256);
    const QString attachmentPath = writeAttachment(pdf);

    MailMessage message = simpleMessage();
    message.replyTo = message.fromAddress;
    message.cc = {QStringLiteral("contador@exemplo.test")};
    message.bcc = {QStringLiteral("arquivo@loja.test")};
    message.subject = QStringLiteral("Brovast - Nota fiscal de operação nº 123 – emissão");
    // Mixes a CRLF and a bare LF, and starts one line with a dot, which SMTP doubles in transit.
    // The body check below expects CRLF for both breaks and a single dot.
    message.body = QStringLiteral("Descrição da operação: ação\r\n.linha com ponto\nfim");
    message.attachments = {{attachmentPath, {}, {}, {}}};

    const NetResult result = sendMail(settingsFor(server.port(), SmtpSecurity::None), message);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();

    const auto mails = server.mails();
    // Must stop the test when it fails, because the lines below index the first mail.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].mailFrom, "automail@loja.test");
    // The envelope lists To, Cc and Bcc recipients in that order. The blind copy has to be here to
    // be delivered, although the headers must not show it.
    EXPECT_EQ(mails[0].recipients,
              (std::vector<std::string>{"cliente@exemplo.test", "contador@exemplo.test",
                                        "arquivo@loja.test"}));
    const MimeMail mail = readMime(QByteArray::fromStdString(mails[0].data));
    EXPECT_EQ(mail.top.header("subject"), message.subject);
    // A plain ASCII name arrives as a quoted string, unlike an accented one, which is sent as an
    // encoded word without quotes.
    EXPECT_EQ(mail.top.header("from"),
              QStringLiteral("\"Brovast Automail\" <automail@loja.test>"));
    EXPECT_EQ(mail.top.header("reply-to"), QStringLiteral("automail@loja.test"));
    EXPECT_EQ(mail.top.header("cc"), QStringLiteral("contador@exemplo.test"));
    EXPECT_FALSE(mail.top.headers.contains("bcc"));
    // Searches the raw data as well, so the blind address cannot slip through in a header or part
    // that the reader does not report.
    EXPECT_FALSE(QByteArray::fromStdString(mails[0].data).contains("arquivo@loja.test"));

    ASSERT_EQ(mail.parts.size(), 2);
    const MimePart &text = mail.parts[0];
    EXPECT_EQ(text.headers.value("content-type"), "text/plain; charset=iso-8859-1");
    // One byte per accented letter: E7 and E3 are ç and ã in Latin-1, where UTF-8 would use two
    // bytes for each.
    EXPECT_TRUE(text.body.contains("a\xE7\xE3o")) << text.body.toHex().toStdString();
    EXPECT_EQ(text.body, QByteArray("Descri\xE7\xE3o da opera\xE7\xE3o: a\xE7\xE3o\r\n"
                                    ".linha com ponto\r\nfim"));
    const MimePart &file = mail.parts[1];
    // Compares all 3009 bytes, 9 of signature and 3000 generated, after the transfer encoding is
    // undone.
    EXPECT_EQ(file.body, pdf);
    EXPECT_TRUE(file.header("content-disposition").contains("NFe 3523 ação.pdf"))
        << file.header("content-disposition").toStdString();
    EXPECT_TRUE(file.headers.value("content-type").startsWith("application/pdf"));
}

TEST(SmtpClient, EachSecurityModeDeliversOverItsStandin)
{
    const auto &certs = TestCertificates::get();
    // Without generated certificates the TLS rows could not work, so the test stops here with the
    // reason.
    ASSERT_TRUE(certs.error.isEmpty()) << certs.error.toStdString();
    struct Row
    {
        const char *name;
        SmtpStandin::Mode server;
        SmtpSecurity client;
        bool overTls;
    };
    const Row rows[] = {
        {"plain", SmtpStandin::Mode::Plain, SmtpSecurity::None, false},
        {"starttls", SmtpStandin::Mode::StartTls, SmtpSecurity::StartTls, true},
        {"implicit tls", SmtpStandin::Mode::ImplicitTls, SmtpSecurity::ImplicitTls, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new server for each row, so the count of one mail below belongs to that row alone.
        SmtpStandin server(row.server, accountUser, accountPassword, certs.serverPem.toStdString(),
                           certs.serverKey.toStdString());
        SmtpSettings settings = settingsFor(server.port(), row.client);
        settings.caFile = certs.caPem;
        const NetResult result = sendMail(settings, simpleMessage());
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        ASSERT_EQ(server.mails().size(), 1u);
        // Taken from the server's side: it proves that the mail really travelled encrypted, which
        // a successful result alone would not.
        EXPECT_EQ(server.mails()[0].overTls, row.overTls);
    }
}

TEST(SmtpClient, StartTlsRequiredFailsAgainstAServerWithoutIt)
{
    SmtpStandin server(SmtpStandin::Mode::Plain, accountUser, accountPassword);
    // The client demands STARTTLS and the server does not offer it. Falling back to plain text
    // would send the password in the clear, so the send must fail before any mail is accepted.
    const NetResult result = sendMail(settingsFor(server.port(), SmtpSecurity::StartTls),
                                      simpleMessage());
    EXPECT_EQ(result.error, NetError::Connection) << result.message.toStdString();
    EXPECT_TRUE(server.mails().empty());
}

TEST(SmtpClient, WrongPasswordIsAnAuthenticationErrorThatHidesThePassword)
{
    SmtpStandin server(SmtpStandin::Mode::Plain, accountUser, accountPassword);
    SmtpSettings settings = settingsFor(server.port(), SmtpSecurity::None);
    settings.password = QStringLiteral("Errada#123");
    const NetResult result = sendMail(settings, simpleMessage());
    EXPECT_EQ(result.error, NetError::Authentication);
    EXPECT_FALSE(result.message.isEmpty());
    // The message may be shown to the user, so it must not repeat the password that was tried.
    EXPECT_FALSE(result.message.contains(settings.password)) << result.message.toStdString();
    // Shows that the server itself turned the login down, so the error did not come from an
    // earlier step on the client.
    EXPECT_GE(server.refusedLogins(), 1);
    EXPECT_TRUE(server.mails().empty());
}

TEST(SmtpClient, SelfSignedServerPassesOnlyWhenTheSettingAllowsIt)
{
    const auto &certs = TestCertificates::get();
    ASSERT_TRUE(certs.error.isEmpty()) << certs.error.toStdString();
    SmtpStandin selfSigned(SmtpStandin::Mode::ImplicitTls, accountUser, accountPassword,
                           certs.selfSignedPem.toStdString(), certs.selfSignedKey.toStdString());
    // No caFile is set in this test, so neither server certificate can be traced to an authority
    // the client was given.
    SmtpSettings settings = settingsFor(selfSigned.port(), SmtpSecurity::ImplicitTls);

    NetResult result = sendMail(settings, simpleMessage());
    EXPECT_EQ(result.error, NetError::Connection) << result.message.toStdString();

    settings.acceptSelfSigned = true;
    result = sendMail(settings, simpleMessage());
    EXPECT_TRUE(result.ok()) << result.message.toStdString();

    // The setting does not let through a certificate signed by an unknown authority.
    SmtpStandin unknownAuthority(SmtpStandin::Mode::ImplicitTls, accountUser, accountPassword,
                                 certs.serverPem.toStdString(), certs.serverKey.toStdString());
    // Only the port changes. acceptSelfSigned is still true, so this refusal comes from the
    // certificate's unknown issuer.
    settings.port = unknownAuthority.port();
    result = sendMail(settings, simpleMessage());
    EXPECT_EQ(result.error, NetError::Connection) << result.message.toStdString();

    // Exactly one mail: the second attempt delivered, and the first, refused attempt left nothing
    // behind.
    EXPECT_EQ(selfSigned.mails().size(), 1u);
    EXPECT_TRUE(unknownAuthority.mails().empty());
}

TEST(SmtpClient, FailuresAreReportedByKind)
{
    SmtpStandin server(SmtpStandin::Mode::Plain, accountUser, accountPassword);
    struct Row
    {
        const char *name;
        // Spoils one thing in settings or message that would otherwise send, so the expected error
        // has a single cause.
        std::function<void(SmtpSettings &, MailMessage &)> change;
        NetError expected;
    };
    const Row rows[] = {
        {"nothing listens", [](SmtpSettings &s, MailMessage &) { s.port = 1; },
         NetError::Connection},
        {"recipient refused",
         [](SmtpSettings &, MailMessage &m) { m.to = {QStringLiteral("x@rejected.test")}; },
         NetError::Rejected},
        {"header injection in an address",
         [](SmtpSettings &, MailMessage &m) {
             // An address with a line break must be refused before sending, or the text after it
             // could become a header of its own.
             m.to = {QStringLiteral("a@b.test\r\nBcc: victim@c.test")};
         },
         NetError::InvalidInput},
        {"no recipient", [](SmtpSettings &, MailMessage &m) { m.to.clear(); },
         NetError::InvalidInput},
        {"host that would change the address",
         [](SmtpSettings &s, MailMessage &) { s.host = QStringLiteral("evil.test/x@127.0.0.1"); },
         NetError::InvalidInput},
        {"missing attachment",
         [](SmtpSettings &, MailMessage &m) {
             m.attachments = {{QStringLiteral("/nonexistent/boleto.pdf"), {}, {}, {}}};
         },
         NetError::LocalFile},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Both are built anew for each row, so one row's change does not carry over into the next.
        SmtpSettings settings = settingsFor(server.port(), SmtpSecurity::None);
        MailMessage message = simpleMessage();
        row.change(settings, message);
        const NetResult result = sendMail(settings, message);
        EXPECT_EQ(result.error, row.expected) << result.message.toStdString();
    }
    // All rows share one server, so this single check covers every failure above.
    EXPECT_TRUE(server.mails().empty());
}
