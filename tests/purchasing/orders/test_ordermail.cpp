// The order's printout and its PDF mailed to the supplier through the SMTP stand-in
// (implicit TLS, log-in): the message as Python's e-mail parser reads it, the failures shown
// and logged without the password, and the checks before the sender window opens.
#include "ordertest.h"

#include "frame/settings/mailpassword.h"
#include "platform/report/report.h"
#include "purchasing/orders/ordermail.h"
#include "purchasing/orders/tfrmproduto_pedido.h"
#include "smtpstandin.h"
#include "support/windowdriver.h"
#include "testcertificates.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace kd::testing {
namespace {

using dialogs::Button;
using kd::net::test::SmtpStandin;
using kd::net::test::TestCertificates;
using purchasing::orders::Tfrm_email;
using purchasing::orders::Tfrmproduto_pedido;

const std::string kMailUser = "compras@lojacentro.test";
const std::string kMailPassword = "Pedido#2026";

// What Python's e-mail parser reads in a message: headers, then one line per part.
QString parsedMail(const std::string &data, const QString &folder)
{
    // The bytes go through a file opened in binary mode on both sides, so the parser sees what the
    // server received, with no text decoding or line-end change in between.
    const QString file = folder + QStringLiteral("/message.eml");
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(data.data(), qint64(data.size()));
    out.close();
    // The script starts at column zero because Python takes indentation as syntax. The walk skips
    // multipart containers and prints the remaining parts in message order. An attachment is
    // reduced to type, name and SHA-256 digest, so a whole PDF can be compared as a single line of
    // text.
    const QString script = QStringLiteral(R"(
import sys, email, email.policy, hashlib
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
print('subject=' + str(m['subject']))
print('from=' + str(m['from']))
print('to=' + str(m['to']))
print('type=' + m.get_content_type())
for p in m.walk():
    if p.is_multipart():
        continue
    if p.get_content_disposition() == 'attachment':
        data = p.get_payload(decode=True)
        print('attachment=%s|%s|%s' % (p.get_content_type(), p.get_filename(), hashlib.sha256(data).hexdigest()))
    else:
        print('text=%s|%s|%s' % (p.get_content_type(), p.get_content_charset(), p.get_content().strip()))
)");
    QProcess python;
    // With -c, Python puts "-c" in sys.argv[0], which makes the message's path the sys.argv[1]
    // that the script opens.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    python.waitForFinished(60000);
    // Standard error is appended, so a Python traceback ends up in the compared text: the
    // comparison of the whole list fails, and the failure output shows the reason.
    return QString::fromUtf8(python.readAllStandardOutput())
           + QString::fromUtf8(python.readAllStandardError());
}

// sha256sum prints the digest, then blanks, then the file name. Taking the part before the first
// blank therefore works for a name with a blank in it, as in "004521-DISTRIBUIDORA MINAS.pdf".
QString sha256(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("sha256sum"), {path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

class OrderMailTest : public OrderTest
{
protected:
    // The order of the steps matters: the base creates the shop that the updates change, the
    // certificates must exist before the server can present one, and the server must be running
    // before its port can be written to PORTA_EMAIL.
    void SetUp() override
    {
        OrderTest::SetUp();
        const TestCertificates &certs = TestCertificates::get();
        ASSERT_TRUE(certs.error.isEmpty()) << certs.error.toStdString();
        m_server = std::make_unique<SmtpStandin>(SmtpStandin::Mode::ImplicitTls, kMailUser,
                                                 kMailPassword, certs.serverPem.toStdString(),
                                                 certs.serverKey.toStdString());
        // The shared row still holds an old password: it must never be the one sent.
        sql(QStringLiteral("update C000001 set HOST_EMAIL = ?, PORTA_EMAIL = ?, USER_EMAIL = ?,"
                           " SENHA_EMAIL = ?"),
            {QStringLiteral("127.0.0.1"), QString::number(m_server->port()),
             QString::fromStdString(kMailUser), QString::fromStdString(kMailPassword) + "-old"});
        // The server knows this password, while the shared row holds it with "-old" added. A
        // sender that read the row would be refused at log-in, so a delivered message proves that
        // the stored password was used.
        ASSERT_TRUE(frame::storeMailPassword(QString::fromStdString(kMailPassword)));
        // TOTAL_NOTA has to agree with the two items inserted below: 2 x 12,50 = 25,00 and 6 x
        // 1,99 = 11,94, together 36,94, the figure looked for in the PDF.
        Row(QStringLiteral("C000037"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000900"))
            .set(QStringLiteral("NUMERO"), QStringLiteral("004521"))
            .set(QStringLiteral("DATA"), kOrderToday.startOfDay())
            .set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000012"))
            .set(QStringLiteral("SITUACAO"), 1)
            .set(QStringLiteral("ITENS"), 2)
            .set(QStringLiteral("TOTAL_NOTA"), 36.94)
            .set(QStringLiteral("CONDPGTO"), QStringLiteral("28 DIAS"))
            .insert(db());
        // One of the two units has arrived, while nothing has of the second item. That gives the
        // printout test its sums: ordered 2 + 6 = 8, received 1 + 0 = 1, missing 7.
        item(QStringLiteral("000801"), QStringLiteral("000040"), 2, 12.5, 1);
        item(QStringLiteral("000802"), QStringLiteral("000123"), 6, 1.99, 0);
    }

    void item(const QString &code, const QString &product, double qtde, double unitario,
              double recebido)
    {
        Row(QStringLiteral("C000038"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("CODNOTA"), QStringLiteral("000900"))
            .set(QStringLiteral("CODPRODUTO"), product)
            .set(QStringLiteral("QTDE"), qtde)
            .set(QStringLiteral("UNITARIO"), unitario)
            .set(QStringLiteral("TOTAL"), qtde * unitario)
            .set(QStringLiteral("RECEBIDO"), recebido)
            .insert(db());
    }

    purchasing::orders::OrderServices mailServices()
    {
        purchasing::orders::OrderServices s = services();
        s.mailCaFile = TestCertificates::get().caPem;
        return s;
    }

    // The file name is made of the order's NUMERO and the supplier's name. This holds for supplier
    // 000012; the test that switches to 000013 builds the name itself.
    QString pdfPath() const
    {
        return m_folder.path() + QStringLiteral("/PDF/004521-DISTRIBUIDORA MINAS.pdf");
    }

    // A pointer, because the server can be built only in SetUp, after the certificates. GoogleTest
    // makes a new fixture for each test, so the mails and refused log-ins counted belong to one
    // test.
    std::unique_ptr<SmtpStandin> m_server;
};

TEST_F(OrderMailTest, TheOrderGoesToTheSupplierAsPdfWithTheMemoAsLatin1Text)
{
    Tfrmproduto_pedido w(mailServices());
    w.showOrder(QStringLiteral("000900"));
    bool opened = false;
    // enviarEmail calls this handler through runDialog instead of showing the sender window. The
    // flag is checked afterwards because a window that did not open would skip the expectations in
    // here without a failure.
    m_onMail = [&](Tfrm_email &mail) {
        opened = true;
        WindowDriver d(mail);
        EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("edit_dest"))->text(), "vendas@minas.test");
        EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("edit_assunto"))->text(), "Pedido de Compra");
        d.child<QPlainTextEdit>(QStringLiteral("mmo_msg"))
            ->setPlainText(QStringLiteral("Segue o pedido. Atenção ao prazo de entrega."));
        // The answer is queued before the call, since the message box comes up while enviarPedido
        // is still running.
        m_script.answer(Button::Ok);
        EXPECT_TRUE(mail.enviarPedido().sent);
    };
    w.enviarEmail();
    ASSERT_TRUE(opened);
    EXPECT_EQ(m_script.calls().last().text, "Mensagem enviada com sucesso!");
    EXPECT_EQ(m_textLog, QStringList({"FEMAIL - Mensagem enviada com sucesso!"}));

    ASSERT_TRUE(QFile::exists(pdfPath()));
    const QString artifacts = testArtifactFolder();
    QFile::copy(pdfPath(), artifacts + QStringLiteral("/004521-DISTRIBUIDORA MINAS.pdf"));
    const QString pdf = pdfText(pdfPath());
    for (const char *expected : {"PEDIDO DE COMPRA N. 004521", "DISTRIBUIDORA MINAS",
                                 "MINAS-ARZ-5KG", "ARROZ", "SAL", "28 DIAS", "36,94"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                               << pdf.toStdString();
    // Each item on one line: product, quantity, unit price, total.
    EXPECT_TRUE(
        pdf.contains(QRegularExpression(QStringLiteral("ARROZ\\s+UN\\s+2,00\\s+12,50\\s+25,00"))))
        << pdf.toStdString();
    EXPECT_TRUE(
        pdf.contains(QRegularExpression(QStringLiteral("SAL\\s+UN\\s+6,00\\s+1,99\\s+11,94"))))
        << pdf.toStdString();

    // The sender and recipients here come from the SMTP envelope, while parsedMail reads the From
    // and To headers. The two are independent in a message, so both are compared.
    const auto mails = m_server->mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].overTls);
    EXPECT_EQ(mails[0].mailFrom, "compras@lojacentro.test");
    EXPECT_EQ(mails[0].recipients, std::vector<std::string>({"vendas@minas.test"}));
    const QString parsed = parsedMail(mails[0].data, artifacts);
    // The whole list is compared, so an extra part, a missing one or another order of the parts
    // fails. The subject typed in the window gets " - LOJA CENTRO" added, and the digest ties the
    // attachment to the file on disk.
    const QStringList expected = {
        QStringLiteral("subject=Pedido de Compra - LOJA CENTRO"),
        QStringLiteral("from=LOJA CENTRO <compras@lojacentro.test>"),
        QStringLiteral("to=vendas@minas.test"),
        QStringLiteral("type=multipart/mixed"),
        QStringLiteral("text=text/plain|iso-8859-1|Segue o pedido. Atenção ao prazo de entrega."),
        QStringLiteral("attachment=application/pdf|004521-DISTRIBUIDORA MINAS.pdf|")
            + sha256(pdfPath()),
    };
    EXPECT_EQ(parsed.trimmed().split(QLatin1Char('\n')), expected) << parsed.toStdString();
}

TEST_F(OrderMailTest, AWrongPasswordIsShownAndLoggedWithoutThePasswordAndTheWindowStays)
{
    // Replaces the password SetUp stored, so the client now offers one the server does not know.
    ASSERT_TRUE(frame::storeMailPassword(QStringLiteral("Senha-Errada-77")));
    Tfrmproduto_pedido w(mailServices());
    w.showOrder(QStringLiteral("000900"));
    int result = -1;
    m_onMail = [&](Tfrm_email &mail) {
        m_script.answer(Button::Ok);
        EXPECT_FALSE(mail.enviarPedido().sent);
        // The result is read inside the handler, where the window certainly still exists.
        result = mail.result();
    };
    w.enviarEmail();
    EXPECT_NE(result, QDialog::Accepted);
    const QString shown = m_script.calls().last().text;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("EMAIL - Erro na conexão ou autenticação: ")))
        << shown.toStdString();
    ASSERT_EQ(m_textLog.size(), 1);
    EXPECT_TRUE(
        m_textLog[0].startsWith(QStringLiteral("FEMAIL - Erro na conexão ou autenticação: ")));
    // Both the password offered and the right one are looked for, in the box and in the log, as a
    // server's or library's error text could carry what was sent.
    for (const QString &text : {shown, m_textLog[0]}) {
        EXPECT_FALSE(text.contains(QStringLiteral("Senha-Errada-77"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromStdString(kMailPassword))) << text.toStdString();
    }
    // Exactly one refusal: a second attempt, for example with the old password of the shared row,
    // would be counted too.
    EXPECT_EQ(m_server->refusedLogins(), 1);
    EXPECT_TRUE(m_server->mails().empty());
}

TEST_F(OrderMailTest, ARecipientTheServerRefusesIsShownAndEndsTheAttempt)
{
    sql(QStringLiteral("update C000009 set EMAIL = 'vendas@rejected.test' where CODIGO = "
                       "'000012'"));
    Tfrmproduto_pedido w(mailServices());
    w.showOrder(QStringLiteral("000900"));
    int result = -1;
    m_onMail = [&](Tfrm_email &mail) {
        m_script.answer(Button::Ok);
        EXPECT_FALSE(mail.enviarPedido().sent);
        result = mail.result();
    };
    w.enviarEmail();
    // QDialog::Rejected is 0 and the variable starts at -1, so this also proves that the handler
    // ran.
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(m_script.calls().last().text.startsWith(
        QStringLiteral("EMAIL - Erro ao enviar a mensagem: ")))
        << m_script.calls().last().text.toStdString();
    ASSERT_EQ(m_textLog.size(), 1);
    EXPECT_TRUE(m_textLog[0].startsWith(QStringLiteral("FEMAIL - Erro ao enviar a mensagem: ")));
    EXPECT_TRUE(m_server->mails().empty());
}

TEST_F(OrderMailTest, WithoutAnAccountOrAnAddressThePdfIsWrittenAndNoSenderOpens)
{
    struct Case
    {
        const char *name;
        QString host, port, supplier, shown;
    };
    const QString port = QString::number(m_server->port());
    // Each case spoils one thing and keeps the rest usable, so the message shown can be traced to
    // it. A missing host and a port that is no number share the same message.
    const QList<Case> cases = {
        {"no host", QString(), port, QStringLiteral("000012"),
         QStringLiteral("Favor configurar a conta de email!")},
        {"port is no number", QStringLiteral("127.0.0.1"), QStringLiteral("smtp"),
         QStringLiteral("000012"), QStringLiteral("Favor configurar a conta de email!")},
        {"supplier without e-mail", QStringLiteral("127.0.0.1"), port, QStringLiteral("000013"),
         QStringLiteral("Fornecedor sem e-mail cadastrado!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("update C000001 set HOST_EMAIL = ?, PORTA_EMAIL = ?"),
            {c.host, c.port});
        sql(QStringLiteral("update C000037 set CODFORNECEDOR = ?"), {c.supplier});
        // The first two cases write a PDF of the same name, so the folder is emptied to make sure
        // that the file found below was written by the present case.
        QDir(m_folder.path() + QStringLiteral("/PDF")).removeRecursively();
        Tfrmproduto_pedido w(mailServices());
        w.showOrder(QStringLiteral("000900"));
        bool opened = false;
        m_onMail = [&](Tfrm_email &) { opened = true; };
        m_script.clear();
        m_script.answer(Button::Ok);
        w.enviarEmail();
        EXPECT_FALSE(opened);
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_EQ(m_script.calls()[0].text, c.shown);
        const QString name = c.supplier == QLatin1String("000012")
                                 ? QStringLiteral("DISTRIBUIDORA MINAS")
                                 : QStringLiteral("ATACADO PAULISTA");
        EXPECT_TRUE(QFile::exists(m_folder.path() + QStringLiteral("/PDF/004521-") + name
                                  + QStringLiteral(".pdf")));
    }
    EXPECT_TRUE(m_server->mails().empty());
}

TEST_F(OrderMailTest, AMissingAttachmentIsLeftOutAndTheMessageStillGoes)
{
    purchasing::orders::OrderMailAccount account
        = purchasing::orders::OrderMailAccount::fromConfiguration(db());
    // The mail class is used without its windows here, so the password, the log function and the
    // CA file, which otherwise come by way of the services, are handed over directly.
    purchasing::orders::OrderMail mail(account, QString::fromStdString(kMailPassword),
                                       [this](const QString &t) { m_textLog << t; });
    mail.setCaFile(TestCertificates::get().caPem);
    purchasing::orders::OrderMailRequest request;
    request.to = QStringLiteral("vendas@minas.test");
    request.assunto = QStringLiteral("Pedido de Compra");
    request.mensagem = QStringLiteral("Sem anexo");
    request.senderAddress = QStringLiteral("compras@lojacentro.test");
    request.senderName = QStringLiteral("LOJA CENTRO");
    request.attachment = m_folder.path() + QStringLiteral("/PDF/nao-existe.pdf");
    EXPECT_TRUE(mail.send(request).sent);
    const auto mails = m_server->mails();
    ASSERT_EQ(mails.size(), 1u);
    const QString parsed = parsedMail(mails[0].data, testArtifactFolder());
    EXPECT_TRUE(parsed.contains(QStringLiteral("text=text/plain|iso-8859-1|Sem anexo")))
        << parsed.toStdString();
    EXPECT_FALSE(parsed.contains(QStringLiteral("attachment="))) << parsed.toStdString();
}

TEST_F(OrderMailTest, ThePrintoutShowsTheOrderWithWhatArrivedAndWhatIsMissing)
{
    purchasing::orders::OrderServices s = services();
    const QString pdf = testArtifactFolder() + QStringLiteral("/f000132.pdf");
    int pages = 0;
    // The hook receives the finished report in place of a preview window and exports it there. The
    // page count starts at 0, so the expected 1 also shows that the hook was called.
    s.preview = [&](report::Report &r) {
        pages = r.pageCount();
        EXPECT_TRUE(r.exportPdf(pdf)) << r.errorString().toStdString();
    };
    Tfrmproduto_pedido w(s);
    w.showOrder(QStringLiteral("000900"));
    w.imprimir();
    EXPECT_EQ(pages, 1);
    const QString text = pdfText(pdf);
    for (const char *expected :
         {"PEDIDO DE COMPRA N. 004521", "000012 - DISTRIBUIDORA MINAS", "BELO HORIZONTE",
          "Pedido: 8,00", "Recebido: 1,00", "Falta: 7,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    // After the name and unit come ordered 2,00, price 12,50, received 1,00, missing 1,00 and
    // total 25,00. The second field is matched as digits of any value.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(
        "000040\\s+\\d+\\s+ARROZ\\s+UN\\s+2,00\\s+12,50\\s+1,00\\s+1,00\\s+25,00"))))
        << text.toStdString();
}

} // namespace
} // namespace kd::testing
