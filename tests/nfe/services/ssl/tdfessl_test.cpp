#include "companycertificates.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/services/ssl/tdfessl.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

using namespace kd::nfe;
using namespace kd::nfe::ssl;
using kd::nfe::ssl::test::CompanyCertificate;
using kd::nfe::ssl::test::CompanyCertificates;

namespace {

const CompanyCertificates &pki()
{
    const CompanyCertificates &c = CompanyCertificates::get();
    EXPECT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    return c;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QByteArray fixture(const char *name)
{
    return readFile(QStringLiteral(KARDOMIR_FIXTURES "/nfe/") + QLatin1String(name));
}

std::string messageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EFisDFeException &e) {
        return e.what();
    }
    return "(nothing raised)";
}

void setUp(TDFeSSL &ssl, const CompanyCertificate &c)
{
    ssl.setSSLCryptLib(cryWinCrypt);
    ssl.setSSLXmlSignLib(xsLibXml2);
    ssl.setArquivoPFX(c.pfx);
    ssl.setSenha(c.password.toUtf8());
}

// Keeps a signed document and the signing certificate for independent tools.
QString keepArtifact(const QString &file, const QByteArray &xml, const CompanyCertificate &c)
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString dir = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                        + QLatin1String(info->test_suite_name()) + QLatin1Char('.')
                        + QLatin1String(info->name());
    QDir().mkpath(dir);
    QFile out(dir + QLatin1Char('/') + file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml);
    QFile::remove(dir + QStringLiteral("/certificado.pem"));
    QFile::copy(c.pem, dir + QStringLiteral("/certificado.pem"));
    return out.fileName();
}

// Debian's xmlsec1 tool, independent of our signer, with the signed element's Id declared.
bool xmlsec1Verifies(const QString &file, const QString &pem, const char *element)
{
    QProcess tool;
    tool.start(QStringLiteral("xmlsec1"),
               {QStringLiteral("--verify"), QStringLiteral("--pubkey-cert-pem"), pem,
                QStringLiteral("--id-attr:Id"),
                QStringLiteral("http://www.portalfiscal.inf.br/nfe:") + QLatin1String(element), file});
    EXPECT_TRUE(tool.waitForFinished(30000));
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The DER bytes of a PEM certificate, read by OpenSSL itself.
QByteArray derOf(const QString &pemPath)
{
    const QByteArray pem = readFile(pemPath);
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    X509 *x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    unsigned char *der = nullptr;
    const int size = i2d_X509(x, &der);
    QByteArray out(reinterpret_cast<char *>(der), size);
    OPENSSL_free(der);
    X509_free(x);
    BIO_free(bio);
    return out;
}

struct ElementOnly
{
    xmlNodePtr element;
};

int insideElement(void *data, xmlNodePtr node, xmlNodePtr parent)
{
    const xmlNodePtr element = static_cast<ElementOnly *>(data)->element;
    for (xmlNodePtr n = (node->type == XML_NAMESPACE_DECL || node->type == XML_ATTRIBUTE_NODE)
                            ? parent
                            : node;
         n; n = n->parent)
        if (n == element)
            return 1;
    return 0;
}

xmlNodePtr findElement(xmlNodePtr node, const char *name)
{
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name))
            return node;
        if (xmlNodePtr hit = findElement(node->children, name))
            return hit;
    }
    return nullptr;
}

// SHA-1 of libxml2's inclusive C14N of the element, taken in its document.
QByteArray digestOfElement(const QByteArray &xml, const char *element)
{
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, 0);
    ElementOnly only{findElement(xmlDocGetRootElement(doc), element)};
    xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
    xmlC14NExecute(doc, insideElement, &only, XML_C14N_1_0, nullptr, 0, out);
    const QByteArray c14n(reinterpret_cast<const char *>(xmlOutputBufferGetContent(out)),
                          int(xmlOutputBufferGetSize(out)));
    xmlOutputBufferClose(out);
    xmlFreeDoc(doc);
    return QCryptographicHash::hash(c14n, QCryptographicHash::Sha1).toBase64();
}

QByteArray between(const QByteArray &text, const QByteArray &open, const QByteArray &close)
{
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(close, start + open.size());
    return text.mid(start + open.size(), end - start - open.size());
}

} // namespace

TEST(CertificadoTest, ReadsTheDataOfEachCertificate)
{
    const CompanyCertificates &c = pki();
    struct Row
    {
        const CompanyCertificate *cert;
        QString razao;
        QString cnpj;
    } rows[] = {
        {&c.empresa, QStringLiteral("EMPRESA TESTE LTDA"), QStringLiteral("11222333000181")},
        {&c.soOtherName, QStringLiteral("EMPRESA TESTE LTDA FILIAL"), QStringLiteral("11222333000262")},
        {&c.outraRaiz, QStringLiteral("OUTRA EMPRESA SA"), QStringLiteral("11444777000161")},
        {&c.cpf, QStringLiteral("FULANO DE TAL"), QStringLiteral("52998224725")},
        {&c.legado, QStringLiteral("EMPRESA TESTE LTDA"), QStringLiteral("11222333000181")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.cert->pfx.toStdString());
        TDFeSSL ssl;
        setUp(ssl, *row.cert);
        const QByteArray der = derOf(row.cert->pem);
        EXPECT_EQ(ssl.CertRazaoSocial(), row.razao);
        EXPECT_EQ(ssl.CertCNPJ(), row.cnpj);
        EXPECT_EQ(ssl.CertTipo(), tpcA1);
        EXPECT_EQ(ssl.CertCertificadora(), QStringLiteral("AC TESTE"));
        EXPECT_EQ(ssl.DadosCertificado().ThumbPrint,
                  QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha1).toHex().toUpper()));
        // Made for 400 days a moment ago.
        EXPECT_LE(std::abs(ssl.CertDataVenc().secsTo(QDateTime::currentDateTime().addDays(400))), 600);
        EXPECT_EQ(ssl.CertDataVenc().timeSpec(), Qt::LocalTime);
        EXPECT_EQ(ssl.DadosCertificado().DERBase64,
                  QString::fromLatin1(der.toBase64()));
        // Loading from the file keeps the bytes in memory only.
        EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
        EXPECT_EQ(ssl.DadosPFX(), readFile(row.cert->pfx));
    }
    TDFeSSL ssl;
    setUp(ssl, c.empresa);
    EXPECT_EQ(ssl.CertNumeroSerie(), QStringLiteral("0080ABCDEF")); // DER's leading 00 kept
}

TEST(CertificadoTest, RefusesAWrongPasswordAndAMissingSource)
{
    const CompanyCertificates &c = pki();
    TDFeSSL ssl;
    setUp(ssl, c.empresa);
    ssl.setSenha("errada");
    EXPECT_EQ(messageOf([&] { ssl.CarregarCertificado(); }),
              "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada");
    EXPECT_FALSE(ssl.CertificadoLido());
    // The password is never held as typed.
    EXPECT_EQ(ssl.Senha(), QByteArray("errada"));

    TDFeSSL vazio;
    vazio.setSSLCryptLib(cryOpenSSL);
    EXPECT_EQ(messageOf([&] { vazio.CarregarCertificado(); }),
              "DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
    vazio.setArquivoPFX(QStringLiteral("/nao/existe.pfx"));
    EXPECT_EQ(messageOf([&] { vazio.CarregarCertificado(); }),
              "Arquivo: /nao/existe.pfx não encontrado");
    TDFeSSL nenhum;
    EXPECT_EQ(messageOf([&] { nenhum.SSLCryptClass().SelecionarCertificado(); }),
              "\"SelecionarCertificado\" não suportado em: TDFeSSLCryptClass");
    EXPECT_EQ(messageOf([&] { nenhum.setSSLCryptLib(cryCapicom); }).rfind(
                  "Suporte a libCapicom foi desativado por compilação", 0),
              0u);
    EXPECT_EQ(nenhum.SSLCryptLib(), cryNone);
}

TEST(CertificadoTest, SourcesAndPasswordKeepEachOtherConsistent)
{
    const CompanyCertificates &c = pki();
    TDFeSSL ssl;
    setUp(ssl, c.empresa);
    ssl.setURLPFX(QStringLiteral("https://127.0.0.1/cert.pfx"));
    EXPECT_EQ(ssl.ArquivoPFX(), c.empresa.pfx); // the download's cache
    ssl.setNumeroSerie(QStringLiteral(" 1a 2b "));
    EXPECT_EQ(ssl.NumeroSerie(), QStringLiteral("1A2B"));
    EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
    EXPECT_TRUE(ssl.URLPFX().isEmpty());
    EXPECT_TRUE(ssl.DadosPFX().isEmpty());

    setUp(ssl, c.empresa);
    ssl.CarregarCertificado();
    ssl.setSenha(c.empresa.password.toUtf8());
    EXPECT_TRUE(ssl.CertificadoLido()); // the same password keeps it
    ssl.setSenha("outra");
    EXPECT_FALSE(ssl.CertificadoLido());
}

TEST(CertificadoTest, DocumentCnpjMustBelongToTheCertificate)
{
    const CompanyCertificates &c = pki();
    TDFeSSL ssl;
    setUp(ssl, c.empresa);
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado(QStringLiteral("529.982.247-25")));
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado(QStringLiteral("11.222.333/0002-62")));
    EXPECT_EQ(messageOf([&] { ssl.ValidarCNPJCertificado(QStringLiteral("11444777000161")); }),
              "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
    EXPECT_EQ(messageOf([&] { ssl.ValidarCNPJCertificado(QStringLiteral("11444777000199")); })
                  .rfind("Erro CNPJ Documento: ", 0),
              0u);
}

TEST(AssinaturaTest, SignsEachDocumentKindAsTheAuthorityChecks)
{
    const CompanyCertificates &c = pki();
    struct Row
    {
        const char *file;
        const char *doc;
        const char *inf;
        QByteArray declaration;
    } rows[] = {
        {"nfe-assinar.xml", "NFe", "infNFe", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
        {"evento-assinar.xml", "evento", "infEvento", ""},
        {"inutnfe-assinar.xml", "inutNFe", "infInut", "<?xml version=\"1.0\" encoding=\"utf-8\"?>"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        TDFeSSL ssl;
        setUp(ssl, c.empresa);
        const QByteArray xml = fixture(row.file);
        const QByteArray signed_ = ssl.Assinar(xml, QLatin1String(row.doc), QLatin1String(row.inf));
        const QString artifact = keepArtifact(QLatin1String(row.file), signed_, c.empresa);
        EXPECT_TRUE(xmlsec1Verifies(artifact, c.empresa.pem, row.inf));
        {
            // One changed byte inside the signed element.
            QByteArray changed = signed_;
            const qsizetype at = changed.indexOf("<CNPJ>") + 6;
            changed[at] = changed[at] == '1' ? '2' : '1';
            const QString path = QDir::temp().filePath(QStringLiteral("alterado-") + QLatin1String(row.file));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(changed);
            f.close();
            EXPECT_FALSE(xmlsec1Verifies(path, c.empresa.pem, row.inf));
            QFile::remove(path);
        }

        EXPECT_FALSE(signed_.contains('\n'));
        if (row.declaration.isEmpty())
            EXPECT_TRUE(signed_.startsWith("<" + QByteArray(row.doc)));
        else
            EXPECT_TRUE(signed_.startsWith(row.declaration + "<" + row.doc));
        EXPECT_TRUE(signed_.endsWith("</Signature></" + QByteArray(row.doc) + ">"));
        const QByteArray id = between(xml, "Id=\"", "\"");
        EXPECT_TRUE(signed_.contains("<Reference URI=\"#" + id + "\">"));
        EXPECT_TRUE(signed_.contains("<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"></DigestMethod>"));
        EXPECT_EQ(between(signed_, "<DigestValue>", "</DigestValue>"), digestOfElement(signed_, row.inf));
        EXPECT_EQ(QByteArray::fromBase64(between(signed_, "<SignatureValue>", "</SignatureValue>")).size(), 256);
        EXPECT_EQ(between(signed_, "<X509Certificate>", "</X509Certificate>"),
                  ssl.DadosCertificado().DERBase64.toLatin1());

        QString msg;
        EXPECT_TRUE(ssl.VerificarAssinatura(signed_, msg, QLatin1String(row.inf))) << msg.toStdString();
        EXPECT_TRUE(msg.isEmpty());

        // Signing again replaces the signature.
        const QByteArray again = ssl.Assinar(signed_, QLatin1String(row.doc), QLatin1String(row.inf));
        EXPECT_EQ(again.count("<Signature "), 1);
        EXPECT_TRUE(ssl.VerificarAssinatura(again, msg, QLatin1String(row.inf))) << msg.toStdString();
    }
}

TEST(AssinaturaTest, CatchesADocumentChangedAfterSigning)
{
    const CompanyCertificates &c = pki();
    TDFeSSL ssl;
    setUp(ssl, c.empresa);
    const QByteArray signed_ = ssl.Assinar(fixture("nfe-assinar.xml"), QStringLiteral("NFe"),
                                           QStringLiteral("infNFe"));
    QString msg;
    QByteArray changed = signed_;
    changed.replace("<nNF>1</nNF>", "<nNF>2</nNF>");
    EXPECT_FALSE(ssl.VerificarAssinatura(changed, msg, QStringLiteral("infNFe")));
    EXPECT_EQ(msg, QStringLiteral("DigestValue não confere. Conteúdo de \"infNFe\" foi alterado"));

    // A forged signature value over an intact document: false, no digest message.
    QByteArray forged = signed_;
    const QByteArray value = between(signed_, "<SignatureValue>", "</SignatureValue>");
    QByteArray raw = QByteArray::fromBase64(value);
    raw[10] = char(raw[10] ^ 1);
    forged.replace(value, raw.toBase64());
    EXPECT_FALSE(ssl.VerificarAssinatura(forged, msg, QStringLiteral("infNFe")));
    EXPECT_TRUE(msg.isEmpty());
    // Verification leaves the company's certificate to be loaded again.
    EXPECT_FALSE(ssl.CertificadoLido());
}

TEST(AssinaturaTest, PrettyPrintedInputSignsAndVerifies)
{
    const CompanyCertificates &c = pki();
    TDFeSSL ssl;
    setUp(ssl, c.empresa);
    const QByteArray signed_ = ssl.Assinar(fixture("nfe-assinar-identado.xml"),
                                           QStringLiteral("NFe"), QStringLiteral("infNFe"));
    keepArtifact(QStringLiteral("nfe-assinar-identado.xml"), signed_, c.empresa);
    QString msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(signed_, msg, QStringLiteral("infNFe"))) << msg.toStdString();
}

TEST(AssinaturaTest, ExternalEntitiesAreNotRead)
{
    const CompanyCertificates &c = pki();
    TDFeSSL ssl;
    setUp(ssl, c.empresa);
    QByteArray signed_;
    try {
        signed_ = ssl.Assinar(fixture("nfe-entidade-externa.xml"), QStringLiteral("NFe"),
                              QStringLiteral("infNFe"));
    } catch (const EFisDFeException &) {
        return; // refusing the document is as good
    }
    const QByteArray hostname = readFile(QStringLiteral("/etc/hostname")).trimmed();
    ASSERT_FALSE(hostname.isEmpty());
    EXPECT_FALSE(signed_.contains("<infCpl>" + hostname));
}

TEST(AssinaturaTest, SigningWithoutCertificateOrBackEndFails)
{
    TDFeSSL ssl;
    EXPECT_EQ(messageOf([&] { ssl.Assinar("<a Id=\"x\"/>", QStringLiteral("a"), QString()); }),
              "TDFeSSLXmlSignClass.Assinar, não implementado");
    ssl.setSSLXmlSignLib(xsLibXml2);
    ssl.setSSLCryptLib(cryOpenSSL);
    EXPECT_EQ(messageOf([&] { ssl.Assinar("<a Id=\"x\"><b/></a>", QStringLiteral("a"), QStringLiteral("b")); }),
              "DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
    EXPECT_EQ(messageOf([&] { ssl.Assinar("<a Id=\"x\"><b/></a>", QStringLiteral("a"), QStringLiteral("c")); }),
              "Erro: Falha ao localizar o nó de Assinatura");
    EXPECT_EQ(messageOf([&] { ssl.Assinar("<a", QStringLiteral("a"), QStringLiteral("b")); }),
              "Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
}

TEST(ValidacaoTest, ChecksAgainstTheShippedSchema)
{
    TDFeSSL ssl;
    ssl.setSSLXmlSignLib(xsLibXml2);
    const QString schema = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/consStatServ_v4.00.xsd");
    const QByteArray xml = fixture("consstatserv.xml");
    QString msg;
    EXPECT_TRUE(ssl.Validar(xml, schema, msg)) << msg.toStdString();
    EXPECT_TRUE(msg.isEmpty());

    QByteArray wrong = xml;
    wrong.replace("<tpAmb>2</tpAmb>", "<tpAmb>3</tpAmb>");
    EXPECT_FALSE(ssl.Validar(wrong, schema, msg));
    EXPECT_TRUE(msg.contains(QRegularExpression(QStringLiteral("^\\d+ - .*tpAmb")))) << msg.toStdString();

    EXPECT_EQ(messageOf([&] { ssl.Validar(xml, QStringLiteral("/nao/existe.xsd"), msg); }),
              "Arquivo \r\n/nao/existe.xsd\r\nNão encontrado");
    EXPECT_EQ(messageOf([&] { ssl.Validar(xml, QString(), msg); }), "Arquivo de Schema não especificado");
}

TEST(ValidacaoTest, AReplacedSchemaFileIsReadAgain)
{
    TDFeSSL ssl;
    ssl.setSSLXmlSignLib(xsLibXml2);
    const QString dir = QStringLiteral(KARDOMIR_BINARY_DIR "/test-tmp/schema-trocado");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString schema = dir + QStringLiteral("/status.xsd");
    QFile::copy(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/consStatServ_v4.00.xsd"), schema);
    for (const char *name : {"leiauteConsStatServ_v4.00.xsd", "tiposBasico_v4.00.xsd", "xmldsig-core-schema_v1.01.xsd"})
        QFile::copy(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/") + QLatin1String(name),
                    dir + QLatin1Char('/') + QLatin1String(name));
    QString msg;
    EXPECT_TRUE(ssl.Validar(fixture("consstatserv.xml"), schema, msg)) << msg.toStdString();
    {
        QFile f(schema);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<nao-e-schema/>");
        f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    }
    EXPECT_FALSE(ssl.Validar(fixture("consstatserv.xml"), schema, msg));
    EXPECT_EQ(msg, QStringLiteral("Erro: Schema inválido"));
}
