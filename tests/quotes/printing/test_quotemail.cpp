// The quote e-mailed against the SMTP stand-in: the PDF of the A4 quote attached byte for
// byte (read back by Python's own MIME parser and pdftotext), over implicit TLS or STARTTLS and
// never in clear, one retry after a refused message, and the messages of each way it stops.
#include "printtest.h"
#include "quotes/mail/quotemail.h"
#include "quotes/printing/quotereports.h"
#include "smtpstandin.h"
#include "testcertificates.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using net::test::SmtpStandin;

const std::string kUser = "orcamentos@loja.test";
const std::string kPassword = "S3nh@-Orc";

// What readMail recovers from a raw message. The fields stay empty when the script printed nothing
// or its output file could not be read.
struct Attachment
{
    QString to;
    QString fileName;
    QByteArray bytes;
};

// Prefers the system interpreter by its full path and otherwise leaves the search to PATH.
QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// The message read by Python's standard email parser: its To header and its one attachment.
Attachment readMail(const std::string &data, const QString &folder)
{
    const QString mail = folder + QStringLiteral("/mensagem.eml");
    const QString out = folder + QStringLiteral("/anexo.bin");
    QFile f(mail);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(data));
    // Closing flushes the message to disk before the other process opens it.
    f.close();
    QProcess p;
    // The paths travel as arguments, not inside the script, so they need no quoting. The script
    // writes the decoded first attachment to the second path and prints the To header, the file
    // name and the attachment count on a line each. A message with no attachment makes it fail on
    // parts[0], which shows as a non-zero exit code.
    p.start(python(),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, email, email.policy\n"
                            "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), "
                            "policy=email.policy.default)\n"
                            "parts = [x for x in m.iter_attachments()]\n"
                            "open(sys.argv[2], 'wb').write(parts[0].get_content())\n"
                            "print(m['To'])\nprint(parts[0].get_filename())\nprint(len(parts))\n"),
             mail, out});
    p.waitForFinished(30000);
    // Read below with value(), which gives an empty string for a line that is not there, so a
    // failed script leads to failed expectations and not to a crash.
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(lines.value(2), "1");
    QFile a(out);
    return {lines.value(0), lines.value(1),
            a.open(QIODevice::ReadOnly) ? a.readAll() : QByteArray()};
}

// Fixture that points the mail code at a temporary program folder and a local SMTP server. A test
// calls server(), which also writes the matching account, then changes what it needs, queues the
// dialog answers and calls sendQuote.
class QuoteMailTest : public PrintTest
{
public:
    void SetUp() override
    {
        PrintTest::SetUp();
        ASSERT_TRUE(m_program.isValid());
        addQuote(QStringLiteral("000045"), {{QStringLiteral("000123"), 2, 10}},
                 {{QStringLiteral("DINHEIRO"), 20, 0}});
        // Without a where clause, so whichever customer the quote names has this address.
        sql(QStringLiteral("update c000007 set EMAIL = 'maria@cliente.test'"));
        m_mail.modulo = m_modulo.get();
        m_mail.programFolder = m_program.path() + QStringLiteral("/");
        m_mail.baseFolder = m_program.path() + QStringLiteral("/base/");
        m_mail.caFile = net::test::TestCertificates::get().caPem;
        // Two folders are in play: the report templates come from the print fixture's folder,
        // while the settings and the exported PDFs live in m_program.
        const QString templates = m_print.programFolder;
        frame::Tfrmmodulo *modulo = m_modulo.get();
        // Captures the folder by value and the module as a plain pointer. The fixture owns the
        // module, so the function must not be used after the test ends.
        m_mail.exportPdf = [modulo, templates](const QString &quote, const QString &path,
                                               QString *error) {
            return quotes::printing::exportQuotePdf(*modulo, templates, quote, path, error);
        };
    }

    // Writes the whole com.ini anew. Opening for writing truncates the file, so the last call
    // decides the account; an empty host stands for an account that was not set up.
    void account(const QString &host, int port, const QString &password)
    {
        QDir().mkpath(m_program.path() + QStringLiteral("/ini"));
        QFile ini(m_program.path() + QStringLiteral("/ini/com.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // User and password are filled in by one arg call, so a percent sign followed by a digit
        // in the user could not be taken as a place for the password.
        ini.write(QStringLiteral("[Geral]\nimp-ven=\n[Email]\nHostOrc=%1\nPortOrc=%2\n"
                                 "UserOrc=%3\nPassOrc=%4\nAssuntoOrc=Seu orçamento\n"
                                 "Mensagem=Segue o orçamento pedido.\n"
                                 "PadraoOrc=orcamentos@loja.test\n")
                      .arg(host)
                      .arg(port)
                      .arg(QString::fromStdString(kUser), password)
                      .toUtf8());
    }

    std::unique_ptr<SmtpStandin> server(SmtpStandin::Mode mode)
    {
        const auto &certs = net::test::TestCertificates::get();
        EXPECT_TRUE(certs.error.isEmpty()) << certs.error.toStdString();
        auto s = std::make_unique<SmtpStandin>(
            mode, kUser, kPassword, certs.serverPem.toStdString(), certs.serverKey.toStdString());
        if (mode == SmtpStandin::Mode::ImplicitTls)
            m_mail.implicitTlsPort = s->port();
        account(QStringLiteral("127.0.0.1"), s->port(), QString::fromStdString(kPassword));
        return s;
    }

    QString pdfPath(const QString &name) const
    {
        return m_mail.baseFolder + QStringLiteral("PDF/") + name;
    }

    QTemporaryDir m_program;
    quotes::mail::QuoteMailServices m_mail;
};

TEST_F(QuoteMailTest, TheQuoteArrivesAsItsPdfOverImplicitTlsAndStartTls)
{
    // The slash and the colon can't stay in the file name, so the PDF must be called
    // 000045-A_B_C.pdf, on disk and in the message.
    sql(QStringLiteral("update c000007 set NOME = 'A/B:C'"));
    for (const auto mode : {SmtpStandin::Mode::ImplicitTls, SmtpStandin::Mode::StartTls}) {
        SCOPED_TRACE(int(mode));
        auto smtp = server(mode);
        m_script.answer(dialogs::Button::Ok);
        EXPECT_EQ(quotes::mail::sendQuote(m_mail, QStringLiteral("000045")),
                  quotes::mail::MailOutcome::Sent);
        EXPECT_EQ(m_script.calls().last().text, "Email enviado com sucesso");
        const auto mails = smtp->mails();
        // Has to stop the test when it fails, since mails[0] is read right after.
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_TRUE(mails[0].overTls);
        EXPECT_EQ(mails[0].recipients, std::vector<std::string>{"maria@cliente.test"});
        const QString pdf = pdfPath(QStringLiteral("000045-A_B_C.pdf"));
        QFile exported(pdf);
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly)) << pdf.toStdString();
        // The mode is part of the folder name, so the second pass does not overwrite the first
        // one's files.
        const QString folder = artifactFolder(QStringLiteral("QuoteMail.Sent%1").arg(int(mode)));
        QDir().mkpath(folder);
        const Attachment a = readMail(mails[0].data, folder);
        // The line breaks on both sides make sure this is a complete header line and not part of
        // another one.
        EXPECT_NE(mails[0].data.find("\r\nX-Priority: 1 (Highest)\r\n"), std::string::npos);
        EXPECT_EQ(a.to, "maria@cliente.test");
        EXPECT_EQ(a.fileName, "000045-A_B_C.pdf");
        EXPECT_EQ(a.bytes, exported.readAll());
        QProcess text;
        // The dash sends the extracted text to standard output. Finding the quote's code there
        // shows that the attachment is a readable PDF of this quote.
        text.start(QStringLiteral("pdftotext"), {folder + QStringLiteral("/anexo.bin"), "-"});
        text.waitForFinished(30000);
        EXPECT_TRUE(text.readAllStandardOutput().contains("000045"));
        QFile::copy(pdf, folder + QStringLiteral("/000045-A_B_C.pdf"));
    }
}

TEST_F(QuoteMailTest, ARefusedMessageIsSentOnceMoreAndASecondRefusalIsShown)
{
    auto smtp = server(SmtpStandin::Mode::StartTls);
    // One refusal uses up the first attempt, and the retry gets through: the outcome is Sent and
    // the server holds a single message.
    smtp->refuseMessages(1);
    m_script.answer(dialogs::Button::Ok);
    EXPECT_EQ(quotes::mail::sendQuote(m_mail, QStringLiteral("000045")),
              quotes::mail::MailOutcome::Sent);
    EXPECT_EQ(smtp->mails().size(), 1u);

    // Two refusals use up both attempts. The same server is still running, so the count of 1 below
    // is the message from the first half.
    smtp->refuseMessages(2);
    m_script.answer(dialogs::Button::Ok);
    EXPECT_EQ(quotes::mail::sendQuote(m_mail, QStringLiteral("000045")),
              quotes::mail::MailOutcome::Failed);
    EXPECT_EQ(smtp->mails().size(), 1u);
    const dialogs::DialogCall &shown = m_script.calls().last();
    EXPECT_EQ(shown.title, "Erro");
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("Erro ao Enviar Email!\rMensagem: ")))
        << shown.text.toStdString();
    // Longer than the fixed text, so a reason really follows it.
    EXPECT_GT(shown.text.size(), QStringLiteral("Erro ao Enviar Email!\rMensagem: ").size());
    EXPECT_FALSE(shown.text.contains(QString::fromStdString(kPassword)));
}

// The account is complete and correct here, so the missing TLS is the only thing that can stop the
// message. Zero login attempts show that the sending ends before any credentials go out.
TEST_F(QuoteMailTest, APlainServerIsRefusedAndNeverGetsThePassword)
{
    auto smtp = server(SmtpStandin::Mode::Plain);
    m_script.answer(dialogs::Button::Ok);
    EXPECT_EQ(quotes::mail::sendQuote(m_mail, QStringLiteral("000045")),
              quotes::mail::MailOutcome::Failed);
    EXPECT_TRUE(smtp->mails().empty());
    EXPECT_EQ(smtp->loginAttempts(), 0);
    EXPECT_EQ(m_script.calls().last().title, "Erro");
    EXPECT_FALSE(m_script.calls().last().text.contains(QString::fromStdString(kPassword)));
}

TEST_F(QuoteMailTest, ThePasswordOfTheUsersSettingsComesFirst)
{
    auto smtp = server(SmtpStandin::Mode::StartTls);
    // Must come after server(), which writes the right password to the file. With a wrong one
    // there, only the password stored in the user's settings can log in.
    account(QStringLiteral("127.0.0.1"), smtp->port(), QStringLiteral("antiga"));
    ASSERT_TRUE(quotes::mail::storeQuotePassword(QString::fromStdString(kPassword)));
    m_script.answer(dialogs::Button::Ok);
    EXPECT_EQ(quotes::mail::sendQuote(m_mail, QStringLiteral("000045")),
              quotes::mail::MailOutcome::Sent);
    // Shows that the file's password was not tried first and refused.
    EXPECT_EQ(smtp->refusedLogins(), 0);
    EXPECT_EQ(smtp->mails().size(), 1u);
}

TEST_F(QuoteMailTest, AnUnconfiguredAccountOrNoAddressSendsNothing)
{
    account(QString(), 25, QString());
    m_script.answer(dialogs::Button::Ok);
    EXPECT_EQ(quotes::mail::sendQuote(m_mail, QStringLiteral("000045")),
              quotes::mail::MailOutcome::NotConfigured);
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().at(0).title, "Erro");
    EXPECT_EQ(m_script.calls().at(0).text, "Favor configurar a conta de email!");

    // server() rewrites com.ini, so from here on the account is configured and the missing address
    // is what stops the sending.
    auto smtp = server(SmtpStandin::Mode::StartTls);
    sql(QStringLiteral("update c000007 set EMAIL = null"));
    // With no address on record the program asks for one, and the empty answer counts as giving
    // up.
    m_script.answerText(QString());
    EXPECT_EQ(quotes::mail::sendQuote(m_mail, QStringLiteral("000045")),
              quotes::mail::MailOutcome::NoRecipient);
    // The list also holds the error of the first half, so the question is the second call.
    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls().at(1).title, "Email");
    EXPECT_EQ(m_script.calls().at(1).text, "Email do Cliente");
    EXPECT_TRUE(smtp->mails().empty());
    // The PDF was made and is overwritten on the next run without a question.
    EXPECT_TRUE(QFile::exists(pdfPath(QStringLiteral("000045-MARIA SOUZA.pdf"))));
}

TEST(QuotePdfName, ReservedCharactersBecomeUnderscores)
{
    EXPECT_EQ(quotes::mail::quotePdfName("000045", "A/B:C"), "000045-A_B_C.pdf");
    // Every reserved character becomes its own underscore, so the five after "y" give five in a
    // row. Dots, spaces and accented letters are kept.
    EXPECT_EQ(quotes::mail::quotePdfName("000046", "..\\x*y?\"<>|"), "000046-.._x_y_____.pdf");
    EXPECT_EQ(quotes::mail::quotePdfName("000047", "JOSÉ DA SILVA"), "000047-JOSÉ DA SILVA.pdf");
}

} // namespace
} // namespace kd::testing
