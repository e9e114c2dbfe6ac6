/*
 * Posts SOAP envelopes to a local HTTPS server that demands a client certificate, and checks both
 * sides: what the client reports and what the server recorded. The fixture starts a fresh server
 * for each test and builds the URL from its port. One test covers the full exchange; the others
 * break a single condition and expect the matching kind of error, with no request recorded on the
 * server.
 */
#include "httpsstandin.h"
#include "testcertificates.h"

#include "platform/net/httpsclient.h"

#include <gtest/gtest.h>

using namespace kd::net;
using namespace kd::net::test;

namespace {

class HttpsClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // certificates.
        ASSERT_TRUE(certs.error.isEmpty()) << certs.error.toStdString();
        server = std::make_unique<HttpsStandin>(certs.serverPem.toStdString(),
                                                certs.serverKey.toStdString(),
                                                certs.caPem.toStdString());
        // The host is given by name because the certificate check compares it; a row further down
        // uses an address the certificate does not cover.
        url = QStringLiteral("https://localhost:%1/ws/NFeAutorizacao4.asmx").arg(server->port());
    }

    // Settings that succeed as they are. They are returned by value, so a test can spoil a field
    // without touching the others.
    HttpsSettings settings() const
    {
        HttpsSettings s;
        s.certificatePath = certs.clientP12;
        s.certificatePassword = certs.clientP12Password;
        s.caFile = certs.caPem;
        s.connectTimeoutSeconds = 5;
        s.timeoutSeconds = 20;
        return s;
    }

    const TestCertificates &certs = TestCertificates::get();
    std::unique_ptr<HttpsStandin> server;
    QString url;
    // The accented letters take more than one byte each in UTF-8, so a body that was re-encoded or
    // cut by character count would not match.
    const QByteArray envelope = "<soap12:Envelope><nfeDadosMsg>ação</nfeDadosMsg>"
                                "</soap12:Envelope>";
    const QString action = QStringLiteral(
        "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLote");
};

} // namespace

TEST_F(HttpsClientTest, SoapPostWithTheClientCertificateGetsTheAnswer)
{
    HttpsClient client(settings());
    const HttpResponse response = client.postSoap(url, envelope, action);
    ASSERT_TRUE(response.result.ok()) << response.result.message.toStdString();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, QByteArray(HttpsStandin::answer()));
    EXPECT_EQ(response.header("x-standin"), "sefaz");

    // The server stores a request before it writes the answer, so once postSoap() has returned
    // with a response the record is there.
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "POST /ws/NFeAutorizacao4.asmx HTTP/1.1");
    // The server stores header names in lower case, hence the spelling of the key. SOAP 1.2
    // carries the action as a parameter of the content type, not in a SOAPAction header.
    EXPECT_EQ(requests[0].headers.at("content-type"),
              "application/soap+xml; charset=utf-8; action=\"" + action.toStdString() + "\"");
    EXPECT_EQ(requests[0].body, envelope.toStdString());
    // The subject is read from the certificate the server received, which proves that the client
    // presented its own.
    EXPECT_NE(requests[0].clientSubject.find("EMPRESA TESTE LTDA"), std::string::npos)
        << requests[0].clientSubject;

    // The certificate is read once; a second call on the same client works as well.
    EXPECT_TRUE(client.postSoap(url, envelope, action).result.ok());
}

TEST_F(HttpsClientTest, WithoutAClientCertificateTheServerRefuses)
{
    HttpsSettings s = settings();
    s.certificatePath.clear();
    const HttpResponse response = HttpsClient(s).postSoap(url, envelope, action);
    EXPECT_FALSE(response.result.ok());
    EXPECT_EQ(response.result.error, NetError::Connection)
        << response.result.message.toStdString();
    // The server records a request only after the handshake, so an empty list shows that the
    // envelope was not received.
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(HttpsClientTest, FailuresAreReportedByKind)
{
    struct Row
    {
        const char *name;
        // Each row gets the working settings and address by reference and spoils them in one
        // respect, so the error can be traced to that change.
        std::function<void(HttpsSettings &, QString &)> change;
        NetError expected;
    };
    const Row rows[] = {
        {"wrong certificate password",
         [](HttpsSettings &s, QString &) { s.certificatePassword = QStringLiteral("Errada!77"); },
         NetError::Certificate},
        {"missing certificate file",
         [](HttpsSettings &s, QString &) { s.certificatePath += QStringLiteral(".none"); },
         NetError::Certificate},
        {"server not trusted", [](HttpsSettings &s, QString &) { s.caFile.clear(); },
         NetError::Connection},
        {"host name not in the server certificate",
         [this](HttpsSettings &, QString &u) {
             // The server and port stay the same; only the host part changes, to one that the
             // certificate does not name.
             u = QStringLiteral("https://127.0.0.2:%1/").arg(server->port());
         },
         NetError::Connection},
        {"plain http refused",
         [](HttpsSettings &, QString &u) { u.replace(QStringLiteral("https:"), "http:"); },
         NetError::InvalidInput},
        {"proxy that does not answer",
         [](HttpsSettings &s, QString &) {
             s.proxyHost = QStringLiteral("127.0.0.1");
             // Nothing is expected to listen on this port. The proxy log-in is filled in so that
             // the message check below has a secret to look for.
             s.proxyPort = 1;
             s.proxyUser = QStringLiteral("proxy");
             s.proxyPassword = QStringLiteral("Pr0xy!Segredo");
         },
         NetError::Connection},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        HttpsSettings s = settings();
        QString address = url;
        row.change(s, address);
        const HttpResponse response = HttpsClient(s).postSoap(address, envelope, action);
        EXPECT_EQ(response.result.error, row.expected) << response.result.message.toStdString();
        // Both secrets are checked on every row, since the texts come from different failures and
        // any of them might quote the settings.
        EXPECT_FALSE(response.result.message.contains(QStringLiteral("Errada!77")));
        EXPECT_FALSE(response.result.message.contains(QStringLiteral("Pr0xy!Segredo")));
    }
    // One server lives through all the rows, so this single check after the loop covers every one
    // of them.
    EXPECT_TRUE(server->requests().empty());
}
