/*
 * Checks the mail writer's public functions directly, with no server involved. Text, subjects,
 * addresses and whole messages go in, and what comes out is either compared byte for byte or
 * decoded again by the reader from mimereader.h. That way a mistake in encoding cannot cancel
 * itself out in decoding.
 */
#include "mimereader.h"

#include "platform/net/mimewriter.h"

#include <gtest/gtest.h>

using namespace kd::net;
using namespace kd::net::test;

TEST(MimeWriter, QuotedPrintableKeepsLinesShortAndBytesIntact)
{
    QByteArray text;
    // Each round adds 5 bytes, so this makes one 200-byte line with no line break, which the
    // encoder must split itself to stay under the limit.
    for (int i = 0; i < 40; ++i)
        text += "a\xE7\xE3o ";
    // A leading dot, a literal equals sign, and a space or tab just before a line break each need
    // escaping to survive the trip.
    text += "\n.ponto no início \n=igual\t\nfim";
    const QByteArray encoded = MimeWriter::quotedPrintable(text);
    for (const QByteArray &line : encoded.split('\n')) {
        EXPECT_LE(line.size(), 77) << line.toStdString(); // 76 and the CR
        EXPECT_FALSE(line.startsWith('.')) << line.toStdString();
        EXPECT_FALSE(line.endsWith(" \r")) << line.toStdString();
    }
    QByteArray expected = text;
    // The input has bare LF breaks, while the encoder writes mail line ends, so the decoded text
    // is expected with CRLF.
    expected.replace("\n", "\r\n");
    EXPECT_EQ(decodeQuotedPrintable(encoded), expected);
}

TEST(MimeWriter, HeaderTextIsEncodedOnlyWhenNotAscii)
{
    EXPECT_EQ(MimeWriter::encodeHeaderText(QStringLiteral("Brovast - Pedido 12")),
              "Brovast - Pedido 12");
    // Line breaks in a subject could start a header of their own.
    EXPECT_EQ(MimeWriter::encodeHeaderText(QStringLiteral("Oi\r\nBcc: x@y.test")),
              "Oi  Bcc: x@y.test");

    // At 81 characters the subject cannot fit in one encoded word of 75, so the writer has to
    // split it.
    const QString longSubject = QStringLiteral("Brovast - Orçamento nº 4521 – ação promocional de "
                                               "verão com condições especiais 🙂");
    const QByteArray encoded = MimeWriter::encodeHeaderText(longSubject);
    for (const QByteArray &word : encoded.split('\n'))
        EXPECT_LE(word.trimmed().size(), 75) << word.toStdString();
    EXPECT_EQ(decodeHeaderWords(QByteArray(encoded).replace("\r\n", "")), longSubject);
}

TEST(MimeWriter, AddressesThatCouldAddHeadersOrRecipientsAreRefused)
{
    struct Row
    {
        const char *address;
        bool valid;
    };
    const Row rows[] = {
        {"nfe@loja.com.br", true},
        {"joao.silva+nfe@sub.loja.com.br", true},
        {"", false},
        {"semarroba.com.br", false},
        {"a@b@c.com", false},
        {"a@b.com\r\nBcc: x@y.com", false},
        {"a@b.com, x@y.com", false},
        {"Nome <a@b.com>", false},
        {"a@.com", false},
        {"@b.com", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(MimeWriter::isValidAddress(QString::fromUtf8(row.address)), row.valid);
    }
}

TEST(MimeWriter, NonAsciiDisplayNameAndUnknownCharset)
{
    MailMessage message;
    message.fromAddress = QStringLiteral("loja@exemplo.test");
    message.fromName = QStringLiteral("Loja São João");
    message.to = {QStringLiteral("cliente@exemplo.test")};
    message.body = QStringLiteral("ação");
    message.charset = "utf-8";
    QByteArray mime;
    QString error;
    ASSERT_TRUE(MimeWriter::compose(message, &mime, &error)) << error.toStdString();
    const MimeMail mail = readMime(mime);
    EXPECT_EQ(mail.top.header("from"), QStringLiteral("Loja São João <loja@exemplo.test>"));
    EXPECT_EQ(mail.top.headers.value("content-type"), "text/plain; charset=utf-8");
    // Trimmed because the body may end with a line break that the message text did not have.
    EXPECT_EQ(QString::fromUtf8(mail.top.body).trimmed(), QStringLiteral("ação"));

    // An unsupported charset makes compose fail instead of sending text in some other encoding.
    message.charset = "koi8-r";
    EXPECT_FALSE(MimeWriter::compose(message, &mime, &error));

    // A shop that never set its address reads what to do, in Portuguese.
    message.charset = "utf-8";
    message.fromAddress.clear();
    EXPECT_FALSE(MimeWriter::compose(message, &mime, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("O e-mail do remetente não é válido (\"\")")))
        << error.toStdString();
}
