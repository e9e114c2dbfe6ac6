#include "smtpstandin.h"

#include "frame/email.h"
#include "frame/textlog.h"
#include "platform/os/registry.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kd::frame;
using kd::net::test::SmtpStandin;

namespace {

const std::string kUser = "automail@loja.test";
const std::string kPassword = "Correio#2027";

// A test authority and a server certificate it signs for 127.0.0.1, made once per run.
struct Certificates
{
    // The first three are full paths to PEM files. The last holds what openssl wrote to its error
    // output when a step failed, and SetUp refuses to go on when it is not empty.
    QString ca, server, key, error;
};

// The two statics are made on the first call and in this order, because the lambda needs the
// folder's path. They are destroyed in reverse at program end, so the files stay available to
// every test. A failure is kept as well: later calls return the same error and do not run openssl
// again.
const Certificates &certificates()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kd-mail-XXXXXX"));
    static const Certificates made = [] {
        Certificates c;
        const QString f = folder.path();
        c.ca = f + "/ca.pem";
        c.server = f + "/server.pem";
        c.key = f + "/server.key";
        QFile ext(f + "/server.ext");
        ext.open(QIODevice::WriteOnly);
        // The account connects by IP address, so a client that checks the host must find that
        // address among the alternative names. The common name set below holds just localhost.
        ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
        // Closing writes the text out, so that the third openssl step, a separate process, can
        // read it through -extfile.
        ext.close();
        // The order matters: first the authority's key and certificate, then the server's key and
        // signing request, then the signing, which reads files of both earlier steps. With -nodes
        // the keys are stored without a passphrase, so nothing prompts for one.
        const QList<QStringList> steps = {
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out",
             "ca.pem", "-days", "2", "-subj", "/CN=Kardomir Mail Test CA"},
            {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
             "-subj", "/CN=localhost"},
            {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
             "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
        };
        for (const QStringList &step : steps) {
            QProcess openssl;
            // The steps name their files without a folder, and these names resolve here.
            openssl.setWorkingDirectory(f);
            openssl.start(QStringLiteral("openssl"), step);
            if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
                c.error = QString::fromLocal8Bit(openssl.readAllStandardError());
                // A later step would miss the files of the failed one, so the first failure ends
                // the loop.
                break;
            }
        }
        return c;
    }();
    return made;
}

class EmailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no case sends mail without
        // certificates.
        ASSERT_TRUE(certificates().error.isEmpty()) << certificates().error.toStdString();
        // A new server per test means that mails() holds nothing from an earlier case.
        m_server = std::make_unique<SmtpStandin>(SmtpStandin::Mode::ImplicitTls, kUser, kPassword,
                                                 certificates().server.toStdString(),
                                                 certificates().key.toStdString());
        m_account.host = QStringLiteral("127.0.0.1");
        // The port comes from the server just built, so the tests depend on no fixed port number.
        m_account.port = m_server->port();
        m_account.user = QString::fromStdString(kUser);
        m_account.password = QString::fromStdString(kPassword);
        m_account.sender = QStringLiteral("automail@loja.test");
        // This makes the client accept the test authority. ServerWithAnUnknownCertificateIsRefused
        // clears it again.
        m_account.caFile = certificates().ca;
    }

    // Decodes the log as Windows-1252 and drops the empty piece after the last line break, so one
    // entry gives one item. A log that cannot be opened gives an empty list, which then fails the
    // caller's size check.
    QStringList logLines() const
    {
        QFile file(m_log.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return kd::text::fromWindows1252(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Must stay before m_log, whose path is built from this folder during construction.
    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/kd-mail-XXXXXX")};
    TextLog m_log{m_folder.path() + QStringLiteral("/logMANAGER.txt"),
                  [] { return QDateTime(QDate(2027, 3, 10), QTime(9, 30, 0)); }};
    std::unique_ptr<SmtpStandin> m_server;
    MailAccount m_account;
};

} // namespace

TEST_F(EmailTest, MessageArrivesOverTlsWithSubjectLatin1BodyAndAttachment)
{
    const QString attachment = m_folder.path() + QStringLiteral("/NFe123.pdf");
    {
        // The inner block closes the file, so its bytes are on disk before EnviarFEmail reads it.
        QFile file(attachment);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 nota fiscal");
    }
    EnviarFEmail(QStringLiteral("cliente@exemplo.test"), QStringLiteral("Nota Fiscal 123"),
                 attachment, QStringLiteral("Olá, segue a nota de serviço."), m_account, m_log);

    const auto mails = m_server->mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].overTls);
    EXPECT_EQ(mails[0].recipients, std::vector<std::string>{"cliente@exemplo.test"});
    const QByteArray data = QByteArray::fromStdString(mails[0].data);
    // The caller passed just "Nota Fiscal 123"; the prefix is added on the way. Matching the line
    // break too shows that nothing follows the subject.
    EXPECT_TRUE(data.contains("Subject: Brovast - Nota Fiscal 123\r\n")) << data.constData();
    EXPECT_TRUE(data.contains("Brovast Automail"));
    EXPECT_TRUE(data.contains("Reply-To: automail@loja.test"));
    EXPECT_TRUE(data.contains("Content-Type: text/plain; charset=iso-8859-1"));
    // "á" and "ç" as their iso-8859-1 bytes.
    EXPECT_TRUE(data.contains("Ol=E1, segue a nota de servi=E7o."));
    EXPECT_TRUE(data.contains("NFe123.pdf"));
    // The 20 bytes become 28 base64 characters, which fit in one MIME line of 76, so no line break
    // can split the text searched for.
    EXPECT_TRUE(data.contains(QByteArray("%PDF-1.4 nota fiscal").toBase64()));
    EXPECT_EQ(logLines(),
              QStringList{QStringLiteral("[10/03/2027 09:30:00] : FEMAIL - Mensagem enviada com "
                                         "sucesso!")});
}

TEST_F(EmailTest, MissingAttachmentIsLeftOut)
{
    // The path names a file that was never created, and the body is empty too. The mail must still
    // go out, as a single part.
    EnviarFEmail(QStringLiteral("cliente@exemplo.test"), QStringLiteral("Aviso"),
                 m_folder.path() + QStringLiteral("/nao-existe.pdf"), QString(), m_account, m_log);
    const auto mails = m_server->mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_FALSE(QByteArray::fromStdString(mails[0].data).contains("multipart"));
}

TEST_F(EmailTest, WrongPasswordWritesOneConnectionLineWithoutThePassword)
{
    m_account.password = QStringLiteral("senha-errada-99");
    EnviarFEmail(QStringLiteral("cliente@exemplo.test"), QStringLiteral("Aviso"), QString(),
                 QStringLiteral("texto"), m_account, m_log);
    EXPECT_TRUE(m_server->mails().empty());
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    // Just the fixed beginning is compared, since the text after the colon depends on the error
    // met.
    EXPECT_TRUE(lines[0].startsWith(
        QStringLiteral("[10/03/2027 09:30:00] : FEMAIL - Erro na conexão ou autenticação: ")))
        << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains(QStringLiteral("senha-errada-99")));
}

TEST_F(EmailTest, ServerWithAnUnknownCertificateIsRefused)
{
    // User and password are still right, so the missing authority alone makes the connection fail.
    // The log line begins as it does for a wrong password.
    m_account.caFile.clear();
    EnviarFEmail(QStringLiteral("cliente@exemplo.test"), QStringLiteral("Aviso"), QString(),
                 QStringLiteral("texto"), m_account, m_log);
    EXPECT_TRUE(m_server->mails().empty());
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("FEMAIL - Erro na conexão ou autenticação: ")));
}

// The port is never written, so 465 can come from the default alone.
TEST(MailAccount, ReadFromTheSettingsWithPort465ByDefault)
{
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/registry.ini");
    kd::os::Registry registry(file);
    registry.writeString(MailAccount::registryKey(), QStringLiteral("Host"),
                         QStringLiteral("smtp.loja.test"));
    registry.writeString(MailAccount::registryKey(), QStringLiteral("Senha"),
                         QStringLiteral("s3cr3t"));
    // The writer is still alive here, so its values must already be visible to a second reader of
    // the same file.
    const MailAccount account = MailAccount::fromRegistry(file);
    EXPECT_EQ(account.host, QStringLiteral("smtp.loja.test"));
    EXPECT_EQ(account.port, 465);
    EXPECT_EQ(account.password, QStringLiteral("s3cr3t"));
}
