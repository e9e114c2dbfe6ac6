#include "companycertificates.h"
#include "loopbackserver.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/services/ssl/tdfessl.h"
#include "sslteste.h"
#include "tokenteste.h"

#include <QSet>

#include <gtest/gtest.h>
#include <p11-kit/pkcs11.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kd::nfe;
using namespace kd::nfe::ssl;
using kd::nfe::ssl::test::keepArtifact;
using kd::nfe::ssl::test::messageOf;
using kd::nfe::ssl::test::readFile;
using kd::nfe::ssl::test::TokenTeste;
using kd::nfe::ssl::test::xmlsec1Verifies;

namespace {

const TokenTeste &token()
{
    const TokenTeste &t = TokenTeste::get();
    EXPECT_TRUE(t.error.isEmpty()) << t.error.toStdString();
    return t;
}

// A facade on the token certificate only, as the settings window leaves it.
void noToken(TDFeSSL &ssl, const TokenTeste &t, const QByteArray &pin)
{
    ssl.setSSLCryptLib(cryWinCrypt);
    ssl.setSSLXmlSignLib(xsLibXml2);
    ssl.ModuloPKCS11 = t.modulo;
    ssl.setNumeroSerie(t.serie);
    ssl.setSenha(pin);
}

// Signs the NF-e fixture and checks it with Debian's xmlsec1, keeping both for a look.
void assinaEVerifica(TDFeSSL &ssl, const TokenTeste &t, const QString &nome)
{
    const QByteArray signed_ = ssl.Assinar(
        readFile(QStringLiteral(KARDOMIR_FIXTURES "/nfe/nfe-assinar.xml")), QStringLiteral("NFe"),
        QStringLiteral("infNFe"));
    EXPECT_TRUE(xmlsec1Verifies(keepArtifact(nome, signed_, t.pem), t.pem, "infNFe"));
    QString msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(signed_, msg, QStringLiteral("infNFe")))
        << msg.toStdString();
}

} // namespace

TEST(TokenA3Test, ListsTheTokenWithoutAskingForThePin)
{
    const TokenTeste &t = token();
    const int antes = t.logins();
    TDFeSSL ssl;
    ssl.setSSLCryptLib(cryWinCrypt);
    ssl.ModuloPKCS11 = t.modulo;
    ssl.setSenha(t.pin.toUtf8()); // at hand, and still not used
    ssl.LerCertificadosStore();
    // The token keeps its objects in an order of its own.
    ASSERT_EQ(ssl.ListaCertificados.size(), 2);
    const bool empresaPrimeiro = ssl.ListaCertificados.at(0).NumeroSerie == t.serie;
    const TDadosCertificado &d = ssl.ListaCertificados.at(empresaPrimeiro ? 0 : 1);
    const TDadosCertificado &outra = ssl.ListaCertificados.at(empresaPrimeiro ? 1 : 0);
    EXPECT_EQ(d.NumeroSerie, t.serie);
    EXPECT_EQ(d.RazaoSocial, QStringLiteral("EMPRESA TESTE LTDA"));
    EXPECT_EQ(d.CNPJ, QStringLiteral("11222333000181"));
    EXPECT_EQ(d.Tipo, tpcA3);
    // The token hides its keys until the login: a certificate there counts as A3.
    EXPECT_EQ(outra.RazaoSocial, QStringLiteral("OUTRA EMPRESA SA"));
    EXPECT_EQ(outra.Tipo, tpcA3);
    EXPECT_EQ(t.logins(), antes);
    EXPECT_FALSE(ssl.CertificadoLido());
    EXPECT_EQ(SeriesComPIN(), QString());

    // Beside a PFX folder the token's certificate comes after the folder's.
    ssl.PastaCertificados = kd::nfe::ssl::test::CompanyCertificates::get().store;
    ssl.setSenha(kd::nfe::ssl::test::CompanyCertificates::get().storePassword.toUtf8());
    ssl.LerCertificadosStore();
    ASSERT_EQ(ssl.ListaCertificados.size(), 4);
    EXPECT_EQ(ssl.ListaCertificados.at(1).Tipo, tpcDesconhecido);
    EXPECT_EQ(ssl.ListaCertificados.at(2).Tipo, tpcA3);
    EXPECT_EQ(ssl.ListaCertificados.at(3).Tipo, tpcA3);
    EXPECT_EQ(t.logins(), antes);

    // The default, p11-kit's proxy, reaches the same token through the system's module list.
    TDFeSSL proxy;
    proxy.setSSLCryptLib(cryWinCrypt);
    proxy.LerCertificadosStore();
    QStringList series;
    for (const TDadosCertificado &c : proxy.ListaCertificados)
        series << c.NumeroSerie;
    EXPECT_TRUE(series.contains(t.serie)) << series.join(QLatin1Char(' ')).toStdString();

    // No module, or one that cannot be loaded, lists nothing of its own.
    TDFeSSL semModulo;
    semModulo.setSSLCryptLib(cryWinCrypt);
    semModulo.ModuloPKCS11 = QStringLiteral("/nao/existe/modulo.so");
    semModulo.LerCertificadosStore();
    EXPECT_TRUE(semModulo.ListaCertificados.isEmpty());
}

TEST(TokenA3Test, SignsWithTheTokenKeyAndHandsThePinOnce)
{
    const TokenTeste &t = token();
    const int antes = t.logins();
    {
        TDFeSSL primeiro;
        noToken(primeiro, t, t.pin.toUtf8());
        primeiro.CarregarCertificado();
        EXPECT_EQ(primeiro.CertTipo(), tpcA3);
        EXPECT_EQ(primeiro.CertCNPJ(), QStringLiteral("11222333000181"));
        EXPECT_EQ(t.logins(), antes + 1);
        EXPECT_EQ(SeriesComPIN(), t.serie + QLatin1Char(','));
        // A raw signature: 2048 bits, checked with the certificate's public key.
        const QByteArray assinatura = primeiro.CalcHash("abc", dgstSHA256, outBinary, true);
        EXPECT_EQ(assinatura.size(), 256);
        EXPECT_TRUE(primeiro.ValidarHash("abc", dgstSHA256, assinatura, true));

        // A second facade on the same certificate does not hand the PIN again.
        {
            TDFeSSL segundo;
            noToken(segundo, t, t.pin.toUtf8());
            segundo.CarregarCertificado();
            EXPECT_EQ(t.logins(), antes + 1);
            EXPECT_EQ(segundo.CalcHash("abc", dgstSHA1, outBinary, true).size(), 256);
        }
        // Its unloading cleared the PIN on the token for the whole process.
        EXPECT_EQ(SeriesComPIN(), QString());
        EXPECT_TRUE(primeiro.CertificadoLido());
        EXPECT_EQ(messageOf([&] { primeiro.CalcHash("abc", dgstSHA1, outBinary, true); }),
                  "O recipiente da chave não pôde ser aberto");

        // Loading again hands it over again; an NF-e signed on the token verifies.
        primeiro.CarregarCertificado();
        EXPECT_EQ(t.logins(), antes + 2);
        assinaEVerifica(primeiro, t, QStringLiteral("nfe-token.xml"));
        // The check unloaded the certificate, and with it the PIN.
        EXPECT_EQ(SeriesComPIN(), QString());
    }

    // Without the PIN the certificate loads but its key stays closed.
    TDFeSSL semPin;
    noToken(semPin, t, QByteArray());
    semPin.CarregarCertificado();
    EXPECT_EQ(semPin.CertTipo(), tpcA3);
    EXPECT_EQ(messageOf([&] {
                  semPin.Assinar(
                      readFile(QStringLiteral(KARDOMIR_FIXTURES "/nfe/nfe-assinar.xml")),
                      QStringLiteral("NFe"), QStringLiteral("infNFe"));
              }),
              "O recipiente da chave não pôde ser aberto");
    EXPECT_EQ(semPin.SSLCryptClass().privateKeyPem(), QByteArray());
    // Typing it then hands it over at the next loading.
    semPin.setSenha(t.pin.toUtf8());
    EXPECT_FALSE(semPin.CertificadoLido());
    assinaEVerifica(semPin, t, QStringLiteral("nfe-token-sem-pin-antes.xml"));
    EXPECT_EQ(t.logins(), antes + 3);
    semPin.DescarregarCertificado();
    EXPECT_EQ(SeriesComPIN(), QString());
}

// A day's notes signed one after another on one login: each one passes xmlsec1 and the key
// never leaves the token.
TEST(TokenA3Test, TenNotesSignedOnTheTokenPassXmlsec1)
{
    const TokenTeste &t = token();
    TDFeSSL ssl;
    noToken(ssl, t, t.pin.toUtf8());
    ssl.CarregarCertificado();
    EXPECT_EQ(ssl.SSLCryptClass().privateKeyPem(), QByteArray());
    const QByteArray modelo = readFile(QStringLiteral(KARDOMIR_FIXTURES "/nfe/nfe-assinar.xml"));
    QSet<QByteArray> assinaturas;
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        QByteArray nota = modelo;
        nota.replace("<nNF>1</nNF>", "<nNF>" + QByteArray::number(i) + "</nNF>");
        const QByteArray assinada = ssl.Assinar(nota, QStringLiteral("NFe"),
                                                QStringLiteral("infNFe"));
        const QString arquivo = keepArtifact(
            QStringLiteral("nfe-token-%1.xml").arg(i, 2, 10, QLatin1Char('0')), assinada, t.pem);
        EXPECT_TRUE(xmlsec1Verifies(arquivo, t.pem, "infNFe"));
        const qsizetype de = assinada.indexOf("<SignatureValue>");
        assinaturas.insert(assinada.mid(de, assinada.indexOf("</SignatureValue>") - de));
    }
    EXPECT_EQ(assinaturas.size(), 10); // each note its own signature
}

TEST(TokenA3Test, AWrongPinIsRefusedAndEmptiesThePassword)
{
    const TokenTeste &t = token();
    TDFeSSL ssl;
    noToken(ssl, t, "0" + t.pin.toUtf8());
    EXPECT_EQ(messageOf([&] { ssl.CarregarCertificado(); }),
              "O cartão não pode ser acessado porque o PIN errado foi apresentado.");
    EXPECT_EQ(ssl.Senha(), QByteArray());
    EXPECT_FALSE(ssl.CertificadoLido());
    EXPECT_EQ(SeriesComPIN(), QString());
    // Nothing is tried again without a new password: the load goes on without a PIN.
    ssl.CarregarCertificado();
    EXPECT_EQ(messageOf([&] { ssl.CalcHash("abc", dgstSHA1, outBinary, true); }),
              "O recipiente da chave não pôde ser aberto");

    // A certificate whose key is not on the token: the PIN is right, the key is missing.
    const int antes = t.logins();
    ssl.setNumeroSerie(QStringLiteral("2345"));
    ssl.setSenha(t.pin.toUtf8());
    EXPECT_EQ(messageOf([&] { ssl.CarregarCertificado(); }),
              "O recipiente da chave não pôde ser aberto");
    EXPECT_EQ(t.logins(), antes + 1);
    EXPECT_EQ(ssl.Senha(), QByteArray());
    EXPECT_EQ(SeriesComPIN(), QString());
    // And the login it made went with it.
    TDFeSSL outro;
    noToken(outro, t, QByteArray());
    EXPECT_EQ(messageOf([&] { outro.CalcHash("abc", dgstSHA1, outBinary, true); }),
              "O recipiente da chave não pôde ser aberto");

    ssl.setNumeroSerie(QStringLiteral("77"));
    EXPECT_EQ(messageOf([&] { ssl.CarregarCertificado(); }),
              "Certificado Série: \"77\", não encontrado!");
}

TEST(TokenA3Test, TheKeyCannotBeReadOffTheToken)
{
    const TokenTeste &t = token();
    void *handle = dlopen(t.moduloReal.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(handle);
    auto get = reinterpret_cast<CK_C_GetFunctionList>(dlsym(handle, "C_GetFunctionList"));
    CK_FUNCTION_LIST_PTR f = nullptr;
    ASSERT_EQ(get(&f), CKR_OK);
    const CK_RV init = f->C_Initialize(nullptr);
    ASSERT_TRUE(init == CKR_OK || init == CKR_CRYPTOKI_ALREADY_INITIALIZED);
    CK_SLOT_ID vaga[4];
    CK_ULONG n = 4;
    ASSERT_EQ(f->C_GetSlotList(CK_TRUE, vaga, &n), CKR_OK);
    ASSERT_GE(n, 1u);
    CK_SESSION_HANDLE sessao = 0;
    ASSERT_EQ(f->C_OpenSession(vaga[0], CKF_SERIAL_SESSION, nullptr, nullptr, &sessao), CKR_OK);
    QByteArray pin = t.pin.toUtf8();
    ASSERT_EQ(f->C_Login(sessao, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(pin.data()),
                         CK_ULONG(pin.size())),
              CKR_OK);
    CK_OBJECT_CLASS classe = CKO_PRIVATE_KEY;
    CK_ATTRIBUTE modelo{CKA_CLASS, &classe, sizeof classe};
    ASSERT_EQ(f->C_FindObjectsInit(sessao, &modelo, 1), CKR_OK);
    CK_OBJECT_HANDLE chave = 0;
    CK_ULONG achados = 0;
    f->C_FindObjects(sessao, &chave, 1, &achados);
    f->C_FindObjectsFinal(sessao);
    ASSERT_EQ(achados, 1u);
    CK_BBOOL extraivel = CK_TRUE;
    CK_BBOOL sensivel = CK_FALSE;
    CK_ATTRIBUTE flags[] = {{CKA_EXTRACTABLE, &extraivel, sizeof extraivel},
                            {CKA_SENSITIVE, &sensivel, sizeof sensivel}};
    EXPECT_EQ(f->C_GetAttributeValue(sessao, chave, flags, 2), CKR_OK);
    EXPECT_EQ(extraivel, CK_FALSE);
    EXPECT_EQ(sensivel, CK_TRUE);
    CK_ATTRIBUTE segredo{CKA_PRIVATE_EXPONENT, nullptr, 0};
    EXPECT_EQ(f->C_GetAttributeValue(sessao, chave, &segredo, 1), CKR_ATTRIBUTE_SENSITIVE);
    f->C_Logout(sessao);
    f->C_CloseSession(sessao);
    if (init == CKR_OK)
        f->C_Finalize(nullptr);

    // And the program signs with it all the same.
    TDFeSSL ssl;
    noToken(ssl, t, t.pin.toUtf8());
    assinaEVerifica(ssl, t, QStringLiteral("nfe-chave-no-token.xml"));
}

namespace {

// A TLS client handshake with the token's key as client key; the subject the server saw.
std::string clienteTls(int port, X509 *cert, EVP_PKEY *chave, int versao)
{
    SSL_CTX *ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(ctx, versao);
    SSL_CTX_set_max_proto_version(ctx, versao);
    std::string visto;
    if (SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, chave) == 1) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
            SSL *ssl = SSL_new(ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_connect(ssl) == 1) {
                char buffer[512];
                const int n = SSL_read(ssl, buffer, sizeof buffer);
                if (n > 0)
                    visto.assign(buffer, size_t(n));
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
        }
        close(fd);
    }
    SSL_CTX_free(ctx);
    return visto;
}

} // namespace

TEST(TokenA3Test, TheTokenKeyAuthenticatesATlsClient)
{
    const TokenTeste &t = token();
    const kd::nfe::ssl::test::CompanyCertificates &c
        = kd::nfe::ssl::test::CompanyCertificates::get();
    SSL_CTX *servidor = kd::net::test::makeServerContext(
        c.servidorPem.toStdString(), c.servidorKey.toStdString(), c.caPem.toStdString());
    kd::net::test::LoopbackServer server([servidor](kd::net::test::StandinConnection &conn) {
        if (conn.startTls(servidor))
            conn.write(conn.peerCertificateSubject());
    });
    TDFeSSL ssl;
    noToken(ssl, t, t.pin.toUtf8());
    ssl.CarregarCertificado();
    const QByteArray der = QByteArray::fromBase64(ssl.DadosCertificado().DERBase64.toLatin1());
    const unsigned char *cursor = reinterpret_cast<const unsigned char *>(der.constData());
    X509 *cert = d2i_X509(nullptr, &cursor, long(der.size()));
    ASSERT_TRUE(cert);
    // TLS 1.2 signs with PKCS #1 v1.5, TLS 1.3 with PSS over the raw RSA of the token.
    for (const int versao : {TLS1_2_VERSION, TLS1_3_VERSION}) {
        SCOPED_TRACE(versao);
        EXPECT_NE(clienteTls(server.port(), cert, ssl.SSLCryptClass().chavePrivada(), versao)
                      .find("EMPRESA TESTE LTDA"),
                  std::string::npos);
    }
    X509_free(cert);
    SSL_CTX_free(servidor);
}
