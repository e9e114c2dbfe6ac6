/*
 * Drives TDFeSSL through certificate loading, XML signing and verification, schema validation,
 * digests, PFX download and selection by serial number. Tests build their own TDFeSSL objects and
 * take certificates from the set behind pki(); setUp() and setUpUrl() connect the two. Good
 * results are checked against values worked out apart from TDFeSSL, by OpenSSL, libxml2, Qt or the
 * xmlsec1 tool, while refusals are compared with their message text through messageOf(). PfxServer
 * stands in for the download site and counts its requests, which is how the tests tell a cached
 * load from a fresh one.
 */
#include "companycertificates.h"
#include "loopbackserver.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/services/ssl/tdfessl.h"
#include "sslteste.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <atomic>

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
using kd::nfe::ssl::test::keepArtifact;
using kd::nfe::ssl::test::messageOf;
using kd::nfe::ssl::test::readFile;
using kd::nfe::ssl::test::xmlsec1Verifies;

namespace {

// An EXPECT rather than an ASSERT, because gtest's ASSERT macros need a function returning void. A
// test therefore goes on after a failure here, and later failures in it may come from the same
// cause.
const CompanyCertificates &pki()
{
    const CompanyCertificates &c = CompanyCertificates::get();
    EXPECT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    return c;
}

// A missing file is reported by the expectation in readFile(), and the caller then goes on with
// empty bytes.
QByteArray fixture(const char *name)
{
    return readFile(QStringLiteral(KARDOMIR_FIXTURES "/nfe/") + QLatin1String(name));
}

// Makes no explicit load: the tests call CarregarCertificado() or read a property such as
// CertCNPJ(), which brings the certificate in on demand. Calling it again on a used object puts
// the file back as the source, as the tests that set a serial number in between rely on.
void setUp(TDFeSSL &ssl, const CompanyCertificate &c)
{
    ssl.setSSLCryptLib(cryWinCrypt);
    ssl.setSSLXmlSignLib(xsLibXml2);
    ssl.setArquivoPFX(c.pfx);
    ssl.setSenha(c.password.toUtf8());
}

// The DER bytes of a PEM certificate, read by OpenSSL itself.
QByteArray derOf(const QString &pemPath)
{
    const QByteArray pem = readFile(pemPath);
    // The BIO reads straight from pem's memory without copying it, so pem must stay alive and
    // unchanged until BIO_free().
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    X509 *x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    unsigned char *der = nullptr;
    // With der null, i2d_X509 allocates the buffer itself and returns its length. That buffer
    // belongs to the caller and has to go back through OPENSSL_free().
    const int size = i2d_X509(x, &der);
    // This constructor copies the bytes, so out stays valid once the OpenSSL buffer is released
    // below.
    QByteArray out(reinterpret_cast<char *>(der), size);
    OPENSSL_free(der);
    X509_free(x);
    BIO_free(bio);
    return out;
}

// Carries the target element through the untyped user pointer that libxml2 hands to
// insideElement().
struct ElementOnly
{
    xmlNodePtr element;
};

// Visibility callback for xmlC14NExecute: 1 puts the node in the canonical output, 0 leaves it
// out. A node is in when the wanted element is the node itself or one of its ancestors, found by
// climbing the parent links to the top of the tree.
int insideElement(void *data, xmlNodePtr node, xmlNodePtr parent)
{
    const xmlNodePtr element = static_cast<ElementOnly *>(data)->element;
    // A namespace declaration arrives as an xmlNs cast to xmlNodePtr and has no parent link to
    // follow, so the climb starts from the parent argument. Reading n->parent from it would read
    // some other memory.
    for (xmlNodePtr n = (node->type == XML_NAMESPACE_DECL || node->type == XML_ATTRIBUTE_NODE)
                            ? parent
                            : node;
         n; n = n->parent)
        if (n == element)
            return 1;
    return 0;
}

// Depth-first search in document order, where the loop walks the siblings and the recursion goes
// into the children. The first match wins. Names are compared without prefix or namespace, and a
// null node gives a null result, which ends the recursion at the leaves.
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
    // The whole document is parsed, not a cut-out of the element: inclusive C14N writes the
    // namespaces inherited from ancestors on the element, so an xmlns declared on the root counts
    // towards the digest.
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, 0);
    ElementOnly only{findElement(xmlDocGetRootElement(doc), element)};
    xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
    // The zero after the null prefix list leaves comments out of the canonical form.
    xmlC14NExecute(doc, insideElement, &only, XML_C14N_1_0, nullptr, 0, out);
    // The content pointer belongs to the output buffer, so the bytes are copied before
    // xmlOutputBufferClose() frees it.
    const QByteArray c14n(reinterpret_cast<const char *>(xmlOutputBufferGetContent(out)),
                          int(xmlOutputBufferGetSize(out)));
    xmlOutputBufferClose(out);
    xmlFreeDoc(doc);
    return QCryptographicHash::hash(c14n, QCryptographicHash::Sha1).toBase64();
}

// Returns what lies between the first open and the next close after it, or empty bytes when open
// is absent. For "<a>x</a>" with "<a>" and "</a>", start is 0 and end is 4, so mid(3, 1) gives
// "x".
QByteArray between(const QByteArray &text, const QByteArray &open, const QByteArray &close)
{
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(close, start + open.size());
    return text.mid(start + open.size(), end - start - open.size());
}

} // namespace

// Reads five certificates and compares them with known holder data. The cpf row shows that
// CertCNPJ() also gives the 11-digit number of a person, not just a company's 14 digits.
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
        {&c.soOtherName, QStringLiteral("EMPRESA TESTE LTDA FILIAL"),
         QStringLiteral("11222333000262")},
        {&c.outraRaiz, QStringLiteral("OUTRA EMPRESA SA"), QStringLiteral("11444777000161")},
        {&c.cpf, QStringLiteral("FULANO DE TAL"), QStringLiteral("52998224725")},
        {&c.legado, QStringLiteral("EMPRESA TESTE LTDA"), QStringLiteral("11222333000181")},
    };
    for (const Row &row : rows) {
        // Names the PFX in each failure message, since the same expectations run for every row.
        SCOPED_TRACE(row.cert->pfx.toStdString());
        TDFeSSL ssl;
        setUp(ssl, *row.cert);
        const QByteArray der = derOf(row.cert->pem);
        EXPECT_EQ(ssl.CertRazaoSocial(), row.razao);
        EXPECT_EQ(ssl.CertCNPJ(), row.cnpj);
        EXPECT_EQ(ssl.CertTipo(), tpcA1);
        EXPECT_EQ(ssl.CertCertificadora(), QStringLiteral("AC TESTE"));
        // The thumbprint is the SHA-1 of the whole DER certificate. The comparison is
        // case-sensitive, so the hex digits must be upper case.
        EXPECT_EQ(ssl.DadosCertificado().ThumbPrint,
                  QString::fromLatin1(
                      QCryptographicHash::hash(der, QCryptographicHash::Sha1).toHex().toUpper()));
        // Made for 400 days a moment ago.
        EXPECT_LE(std::abs(ssl.CertDataVenc().secsTo(QDateTime::currentDateTime().addDays(400))),
                  600);
        // secsTo() compares instants whatever their zones, so the check above would pass for a UTC
        // value too; the zone needs its own check.
        EXPECT_EQ(ssl.CertDataVenc().timeSpec(), Qt::LocalTime);
        EXPECT_EQ(ssl.DadosCertificado().DERBase64, QString::fromLatin1(der.toBase64()));
        // Loading from the file keeps the bytes in memory only.
        EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
        EXPECT_EQ(ssl.DadosPFX(), readFile(row.cert->pfx));
    }
    TDFeSSL ssl;
    setUp(ssl, c.empresa);
    EXPECT_EQ(ssl.CertNumeroSerie(), QStringLiteral("0080ABCDEF")); // DER's leading 00 kept
}

// The same ssl object goes through several sources and back-ends in turn, so the order of the
// steps matters: the wrong password set at the start is still in force when the back-end changes.
TEST(CertificadoTest, RefusesAWrongPasswordAndAMissingSource)
{
    const CompanyCertificates &c = pki();
    TDFeSSL ssl;
    setUp(ssl, c.empresa);
    ssl.setSenha("errada");
    // Each back-end value speaks with its own messages.
    EXPECT_EQ(messageOf([&] { ssl.CarregarCertificado(); }),
              "PFXDataToCertContextWinApi: Senha informada está errada");
    ssl.setSSLCryptLib(cryOpenSSL);
    ssl.setArquivoPFX(c.empresa.pfx);
    EXPECT_EQ(messageOf([&] { ssl.CarregarCertificado(); }),
              "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada");
    // Setting a serial number clears the file as source, so this load goes by serial number, which
    // this back-end refuses.
    ssl.setNumeroSerie(QStringLiteral("1A"));
    EXPECT_EQ(messageOf([&] { ssl.CarregarCertificado(); }),
              "\"CarregarCertificadoDeNumeroSerie\" não suportado em: TDFeOpenSSL");
    TDFeSSL win;
    win.setSSLCryptLib(cryWinCrypt);
    // Bytes that are no PFX at all give another message than a PFX with the wrong password.
    win.setDadosPFX("nao e um pfx");
    EXPECT_EQ(messageOf([&] { win.CarregarCertificado(); }),
              "PFXDataToCertContextWinApi: DadosPFX informado não são válidos");
    // An unkeyed digest needs no certificate: the complaint is about the algorithm, not about the
    // invalid PFX data still set on win.
    EXPECT_EQ(messageOf([&] { win.CalcHash("abc", dgstRMD160, outHexa); }),
              "Digest dgstRMD160 não suportado em TDFeWinCrypt");
    win.ModuloPKCS11.clear(); // nor a token module: no store at all
    win.setNumeroSerie(QStringLiteral("1A"));
    EXPECT_EQ(messageOf([&] { win.CarregarCertificado(); }),
              "\"CarregarCertificadoDeNumeroSerie\" não suportado em: TDFeWinCrypt");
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
    // With no back-end chosen, the call lands in the base class, whose name appears in the
    // message.
    TDFeSSL nenhum;
    EXPECT_EQ(messageOf([&] { nenhum.SSLCryptClass().SelecionarCertificado(); }),
              "\"SelecionarCertificado\" não suportado em: TDFeSSLCryptClass");
    // rfind(text, 0) can match at position 0 alone, so comparing with 0 tests for a prefix. The
    // rest of the message is left open.
    EXPECT_EQ(messageOf([&] {
                  nenhum.setSSLCryptLib(cryCapicom);
              }).rfind("Suporte a libCapicom foi desativado por compilação", 0),
              0u);
    // The refused setter leaves the earlier choice in place.
    EXPECT_EQ(nenhum.SSLCryptLib(), cryNone);
}

// The serial number excludes the other sources, while a URL and a file may stand together, the
// file then being where the download is kept.
TEST(CertificadoTest, SourcesAndPasswordKeepEachOtherConsistent)
{
    const CompanyCertificates &c = pki();
    TDFeSSL ssl;
    setUp(ssl, c.empresa);
    ssl.setURLPFX(QStringLiteral("https://127.0.0.1/cert.pfx"));
    EXPECT_EQ(ssl.ArquivoPFX(), c.empresa.pfx); // the download's cache
    // Serial numbers are normalised when set: spaces go and letters become upper case, so " 1a 2b
    // " is held as "1A2B". Setting one also clears the file, the URL and the data.
    ssl.setNumeroSerie(QStringLiteral(" 1a 2b "));
    EXPECT_EQ(ssl.NumeroSerie(), QStringLiteral("1A2B"));
    EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
    EXPECT_TRUE(ssl.URLPFX().isEmpty());
    EXPECT_TRUE(ssl.DadosPFX().isEmpty());

    // The serial number dropped the file, so the source must be set again before loading.
    setUp(ssl, c.empresa);
    ssl.CarregarCertificado();
    ssl.setSenha(c.empresa.password.toUtf8());
    EXPECT_TRUE(ssl.CertificadoLido()); // the same password keeps it
    // A different password discards the loaded certificate, so the next load has to prove the new
    // password.
    ssl.setSenha("outra");
    EXPECT_FALSE(ssl.CertificadoLido());
}

// The certificate holds 11222333000181. The match is made on the first eight digits, so documents
// from another branch of the same company are accepted.
TEST(CertificadoTest, DocumentCnpjMustBelongToTheCertificate)
{
    const CompanyCertificates &c = pki();
    TDFeSSL ssl;
    setUp(ssl, c.empresa);
    // This is a CPF, 11 digits once the punctuation is gone. It is accepted although the
    // certificate names a company with other digits.
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado(QStringLiteral("529.982.247-25")));
    // Branch 0002 differs from the certificate's 0001, but both share the root 11222333.
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado(QStringLiteral("11.222.333/0002-62")));
    EXPECT_EQ(messageOf([&] { ssl.ValidarCNPJCertificado(QStringLiteral("11444777000161")); }),
              "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
    // The check digits are wrong here: 114447770001 takes 61, not 99. The number's own validity is
    // reported ahead of the differing root.
    EXPECT_EQ(messageOf([&] {
                  ssl.ValidarCNPJCertificado(QStringLiteral("11444777000199"));
              }).rfind("Erro CNPJ Documento: ", 0),
              0u);
}

// Signs three kinds of document and checks the result twice over, with xmlsec1 and with
// VerificarAssinatura(). The checks on the text also pin the exact form of the output, which a
// verifier alone would not notice.
TEST(AssinaturaTest, SignsEachDocumentKindAsTheAuthorityChecks)
{
    const CompanyCertificates &c = pki();
    struct Row
    {
        const char *file;
        const char *doc;
        const char *inf;
        // The XML declaration the signed text must begin with; when empty, the text must begin
        // with the root element itself.
        QByteArray declaration;
    } rows[] = {
        {"nfe-assinar.xml", "NFe", "infNFe", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
        {"evento-assinar.xml", "evento", "infEvento", ""},
        {"inutnfe-assinar.xml", "inutNFe", "infInut",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        TDFeSSL ssl;
        setUp(ssl, c.empresa);
        const QByteArray xml = fixture(row.file);
        const QByteArray signed_ = ssl.Assinar(xml, QLatin1String(row.doc),
                                               QLatin1String(row.inf));
        // The path returned is this run's own copy, not the shared artifact, and that copy is what
        // xmlsec1 reads.
        const QString artifact = keepArtifact(QLatin1String(row.file), signed_, c.empresa.pem);
        // xmlsec1 does not know that Id is an identifier without a DTD, so row.inf names the
        // element whose Id the Reference points to.
        EXPECT_TRUE(xmlsec1Verifies(artifact, c.empresa.pem, row.inf));
        {
            // One changed byte inside the signed element.
            QByteArray changed = signed_;
            // "<CNPJ>" is six characters long, so at is the first digit of the number. Swapping it
            // for '1' or '2' always changes the byte yet keeps the XML well formed, so the refusal
            // comes from the digest and not from a parsing error.
            const qsizetype at = changed.indexOf("<CNPJ>") + 6;
            changed[at] = changed[at] == '1' ? '2' : '1';
            const QString path = QDir::temp().filePath(QStringLiteral("alterado-")
                                                       + QLatin1String(row.file));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(changed);
            // The tool is a separate process and sees just what has reached the file, so the
            // buffered bytes must be written out first.
            f.close();
            EXPECT_FALSE(xmlsec1Verifies(path, c.empresa.pem, row.inf));
            QFile::remove(path);
        }

        // Canonical XML keeps whitespace inside the signed content, so the output is held to a
        // single line with no line feed anywhere.
        EXPECT_FALSE(signed_.contains('\n'));
        if (row.declaration.isEmpty())
            EXPECT_TRUE(signed_.startsWith("<" + QByteArray(row.doc)));
        else
            EXPECT_TRUE(signed_.startsWith(row.declaration + "<" + row.doc));
        EXPECT_TRUE(signed_.endsWith("</Signature></" + QByteArray(row.doc) + ">"));
        // Taken from the input, so the Reference is held to the Id the document already had.
        const QByteArray id = between(xml, "Id=\"", "\"");
        EXPECT_TRUE(signed_.contains("<Reference URI=\"#" + id + "\">"));
        // A comparison of text, not of parsed XML: the empty element must have its own end tag,
        // and a self-closed DigestMethod would fail here.
        EXPECT_TRUE(signed_.contains(
            "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"></DigestMethod>"));
        // The expected digest is worked out again by libxml2 and Qt from the signed document.
        EXPECT_EQ(between(signed_, "<DigestValue>", "</DigestValue>"),
                  digestOfElement(signed_, row.inf));
        // The decoded length is what counts. 256 bytes is the size of an RSA signature made with a
        // 2048-bit key, and takes 344 characters in Base64.
        EXPECT_EQ(QByteArray::fromBase64(between(signed_, "<SignatureValue>", "</SignatureValue>"))
                      .size(),
                  256);
        EXPECT_EQ(between(signed_, "<X509Certificate>", "</X509Certificate>"),
                  ssl.DadosCertificado().DERBase64.toLatin1());

        QString msg;
        EXPECT_TRUE(ssl.VerificarAssinatura(signed_, msg, QLatin1String(row.inf)))
            << msg.toStdString();
        EXPECT_TRUE(msg.isEmpty());

        // Signing again replaces the signature.
        const QByteArray again = ssl.Assinar(signed_, QLatin1String(row.doc),
                                             QLatin1String(row.inf));
        // The space after the name keeps SignatureValue and SignatureMethod out of the count.
        EXPECT_EQ(again.count("<Signature "), 1);
        EXPECT_TRUE(ssl.VerificarAssinatura(again, msg, QLatin1String(row.inf)))
            << msg.toStdString();
    }
}

// Alters one signed document in four ways and expects a reason that fits each. Every change starts
// from the intact signed_, so the faults do not add up.
TEST(AssinaturaTest, CatchesADocumentChangedAfterSigning)
{
    const CompanyCertificates &c = pki();
    TDFeSSL ssl;
    setUp(ssl, c.empresa);
    const QByteArray signed_ = ssl.Assinar(fixture("nfe-assinar.xml"), QStringLiteral("NFe"),
                                           QStringLiteral("infNFe"));
    QString msg;
    QByteArray changed = signed_;
    // The content changes while the signature block stays as it was, so the recomputed digest no
    // longer matches DigestValue.
    changed.replace("<nNF>1</nNF>", "<nNF>2</nNF>");
    EXPECT_FALSE(ssl.VerificarAssinatura(changed, msg, QStringLiteral("infNFe")));
    EXPECT_EQ(msg, QStringLiteral("DigestValue não confere. Conteúdo de \"infNFe\" foi alterado"));

    // A forged signature value over an intact document, and an intact one that carries
    // another company's certificate: the value does not match, and the reason says so.
    const QString naoConfere = QStringLiteral(
        "SignatureValue não confere com o certificado da assinatura (X509Certificate)");
    QByteArray forged = signed_;
    const QByteArray value = between(signed_, "<SignatureValue>", "</SignatureValue>");
    QByteArray raw = QByteArray::fromBase64(value);
    // Flipping the lowest bit of one decoded byte and encoding again gives valid Base64 of the
    // same length. The signature value is wrong, but the text around it is intact.
    raw[10] = char(raw[10] ^ 1);
    forged.replace(value, raw.toBase64());
    EXPECT_FALSE(ssl.VerificarAssinatura(forged, msg, QStringLiteral("infNFe")));
    EXPECT_EQ(msg, naoConfere);
    // The certificate lies outside the signed content, so the digest still matches. The signature
    // value then fails against the public key of the other company's certificate.
    QByteArray outroCertificado = signed_;
    outroCertificado.replace(between(signed_, "<X509Certificate>", "</X509Certificate>"),
                             derOf(c.outraRaiz.pem).toBase64());
    EXPECT_FALSE(ssl.VerificarAssinatura(outroCertificado, msg, QStringLiteral("infNFe")));
    EXPECT_EQ(msg, naoConfere);

    // A Reference that names no element: that is the reason, not a changed content.
    const QByteArray uri = between(signed_, "<Reference URI=\"", "\"");
    QByteArray semAlvo = signed_;
    // uri already includes the '#', so the whole attribute is replaced. This also alters
    // SignedInfo, which would spoil the signature value, yet the missing target is what gets
    // reported.
    semAlvo.replace("URI=\"" + uri + "\"", "URI=\"#NFe0\"");
    EXPECT_FALSE(ssl.VerificarAssinatura(semAlvo, msg, QStringLiteral("infNFe")));
    EXPECT_EQ(msg, QStringLiteral("A referência da assinatura (URI=\"#NFe0\") não aponta para "
                                  "nenhum elemento do documento"));
    // Verification leaves the company's certificate to be loaded again.
    EXPECT_FALSE(ssl.CertificadoLido());
}

// Indentation in the input must not upset the digest: the text that is signed and the text that is
// verified have to agree on the whitespace. The artifact is kept for outside tools, and its path
// is not used here.
TEST(AssinaturaTest, PrettyPrintedInputSignsAndVerifies)
{
    const CompanyCertificates &c = pki();
    TDFeSSL ssl;
    setUp(ssl, c.empresa);
    const QByteArray signed_ = ssl.Assinar(fixture("nfe-assinar-identado.xml"),
                                           QStringLiteral("NFe"), QStringLiteral("infNFe"));
    keepArtifact(QStringLiteral("nfe-assinar-identado.xml"), signed_, c.empresa.pem);
    QString msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(signed_, msg, QStringLiteral("infNFe")))
        << msg.toStdString();
}

// Two outcomes pass: the document is refused, or it is signed without the host name appearing in
// infCpl.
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
    // An empty host name would reduce the search below to the bare "<infCpl>" tag, which says
    // nothing about the entity, so the test stops here instead. The trim above removes the line
    // feed that ends the file.
    ASSERT_FALSE(hostname.isEmpty());
    EXPECT_FALSE(signed_.contains("<infCpl>" + hostname));
}

// No certificate source is set at any point, so each message shows how far signing got before it
// stopped: no XML back-end, no certificate, no node to sign, or XML that cannot be parsed.
TEST(AssinaturaTest, SigningWithoutCertificateOrBackEndFails)
{
    TDFeSSL ssl;
    EXPECT_EQ(messageOf([&] { ssl.Assinar("<a Id=\"x\"/>", QStringLiteral("a"), QString()); }),
              "TDFeSSLXmlSignClass.Assinar, não implementado");
    ssl.setSSLXmlSignLib(xsLibXml2);
    ssl.setSSLCryptLib(cryOpenSSL);
    EXPECT_EQ(messageOf([&] {
                  ssl.Assinar("<a Id=\"x\"><b/></a>", QStringLiteral("a"), QStringLiteral("b"));
              }),
              "DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
    // There is still no certificate, yet the complaint is about the node: element c is looked for
    // before any certificate is loaded.
    EXPECT_EQ(messageOf([&] {
                  ssl.Assinar("<a Id=\"x\"><b/></a>", QStringLiteral("a"), QStringLiteral("c"));
              }),
              "Erro: Falha ao localizar o nó de Assinatura");
    EXPECT_EQ(messageOf([&] { ssl.Assinar("<a", QStringLiteral("a"), QStringLiteral("b")); }),
              "Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
}

// A document that breaks the schema gives false and a reason in msg; a schema that is missing or
// not named raises an exception instead. No certificate or crypto back-end is needed.
TEST(ValidacaoTest, ChecksAgainstTheShippedSchema)
{
    TDFeSSL ssl;
    ssl.setSSLXmlSignLib(xsLibXml2);
    const QString schema = QStringLiteral(KARDOMIR_SOURCE_DIR
                                          "/runtime/Schemas/consStatServ_v4.00.xsd");
    const QByteArray xml = fixture("consstatserv.xml");
    QString msg;
    EXPECT_TRUE(ssl.Validar(xml, schema, msg)) << msg.toStdString();
    EXPECT_TRUE(msg.isEmpty());

    QByteArray wrong = xml;
    wrong.replace("<tpAmb>2</tpAmb>", "<tpAmb>3</tpAmb>");
    EXPECT_FALSE(ssl.Validar(wrong, schema, msg));
    // The reason must begin with a number and " - ". Since the dot does not match a line feed,
    // tpAmb has to be named on that same first line.
    EXPECT_TRUE(msg.contains(QRegularExpression(QStringLiteral("^\\d+ - .*tpAmb"))))
        << msg.toStdString();

    EXPECT_EQ(messageOf([&] { ssl.Validar(xml, QStringLiteral("/nao/existe.xsd"), msg); }),
              "Arquivo \r\n/nao/existe.xsd\r\nNão encontrado");
    EXPECT_EQ(messageOf([&] { ssl.Validar(xml, QString(), msg); }),
              "Arquivo de Schema não especificado");
}

// One TDFeSSL object validates twice against the same path with a different file behind it, so a
// schema kept from the first call and reused blindly would make the second validation pass.
TEST(ValidacaoTest, AReplacedSchemaFileIsReadAgain)
{
    TDFeSSL ssl;
    ssl.setSSLXmlSignLib(xsLibXml2);
    const QString dir = qEnvironmentVariable("KARDOMIR_TEST_TMP",
                                             QStringLiteral(KARDOMIR_BINARY_DIR "/test-tmp"))
                        + QStringLiteral("/schema-trocado");
    // QFile::copy() does not overwrite, so the broken status.xsd of an earlier run would otherwise
    // stay and fail the first validation.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString schema = dir + QStringLiteral("/status.xsd");
    QFile::copy(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/consStatServ_v4.00.xsd"),
                schema);
    // Relative schemaLocation paths are resolved against the folder of the schema that holds them,
    // so these files go beside status.xsd under their own names.
    for (const char *name : {"leiauteConsStatServ_v4.00.xsd", "tiposBasico_v4.00.xsd",
                             "xmldsig-core-schema_v1.01.xsd"})
        QFile::copy(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/") + QLatin1String(name),
                    dir + QLatin1Char('/') + QLatin1String(name));
    QString msg;
    EXPECT_TRUE(ssl.Validar(fixture("consstatserv.xml"), schema, msg)) << msg.toStdString();
    {
        // The inner block closes the file before the next validation, so the new content is on
        // disk by then.
        QFile f(schema);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<nao-e-schema/>");
        f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    }
    EXPECT_FALSE(ssl.Validar(fixture("consstatserv.xml"), schema, msg));
    // The file exists but is no schema, so this is a false result with a message, not the
    // exception raised for a missing file.
    EXPECT_EQ(msg, QStringLiteral("Erro: Schema inválido"));
}

namespace {

// An HTTPS server on 127.0.0.1 that answers every GET with the given status and body.
class PfxServer
{
public:
    PfxServer(int status, QByteArray body)
        : m_status(status)
        , m_body(std::move(body))
        , m_context(kd::net::test::makeServerContext(pki().servidorPem.toStdString(),
                                                     pki().servidorKey.toStdString()))
        , m_server([this](kd::net::test::StandinConnection &c) { serve(c); })
    {
    }
    ~PfxServer() { SSL_CTX_free(m_context); }
    QString url() const
    {
        // The port is the one the server holds, so the tests take the URL from here both for the
        // source and for the messages they expect.
        return QStringLiteral("https://127.0.0.1:%1/certificado.pfx").arg(m_server.port());
    }
    // Counts requests whose headers were read. A client that gives up during the TLS handshake is
    // not counted.
    int requests() const { return m_requests; }

private:
    void serve(kd::net::test::StandinConnection &c)
    {
        // A failed handshake ends the connection before the counter is touched, which the test
        // with the untrusted server depends on.
        if (!c.startTls(m_context))
            return;
        std::string line;
        // Skips the request line and headers up to the blank line that ends them. Nothing is kept,
        // so every path gets the same answer.
        while (c.readLine(&line) && !line.empty()) {
        }
        ++m_requests;
        // "X" fills the place of the reason phrase, as the status number is what counts. The body
        // is copied by length, so the zero bytes a PFX may hold survive, and Content-Length tells
        // the client where it ends.
        c.write("HTTP/1.1 " + std::to_string(m_status)
                + " X\r\nContent-Length: " + std::to_string(m_body.size())
                + "\r\nConnection: close\r\n\r\n" + m_body.toStdString());
    }

    int m_status;
    QByteArray m_body;
    // Atomic, so that a test may read it while serve() raises it on another thread.
    std::atomic<int> m_requests{0};
    SSL_CTX *m_context;
    // Declared last because members are built in the order of declaration: serve() uses the fields
    // above, so they must be ready before the server that calls it.
    kd::net::test::LoopbackServer m_server;
};

// Sets up a download with cache as the local copy. The URL follows the file, the order in which
// the path is known to be kept. CAFileHTTPS names the test authority, without which the connection
// to PfxServer is refused.
void setUpUrl(TDFeSSL &ssl, const QString &url, const QString &cache, const CompanyCertificate &c)
{
    ssl.setSSLCryptLib(cryOpenSSL);
    ssl.setSSLXmlSignLib(xsLibXml2);
    ssl.CAFileHTTPS = pki().caPem;
    ssl.setArquivoPFX(cache);
    ssl.setURLPFX(url);
    ssl.setSenha(c.password.toUtf8());
}

} // namespace

TEST(CertificadoUrlTest, DownloadsOverVerifiedHttpsAndKeepsAPrivateCache)
{
    const CompanyCertificates &c = pki();
    PfxServer server(200, readFile(c.empresa.pfx));
    const QString cache = c.folder + QStringLiteral("/cache/sub/empresa.pfx");
    // With no cache left from an earlier run, the first load has to download, and it has to create
    // the two missing folders as well.
    QDir(c.folder + QStringLiteral("/cache")).removeRecursively();

    TDFeSSL ssl;
    setUpUrl(ssl, server.url(), cache, c.empresa);
    // Reading the CNPJ is what sets off the load, and with it the single request counted next.
    EXPECT_EQ(ssl.CertCNPJ(), QStringLiteral("11222333000181"));
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(readFile(cache), readFile(c.empresa.pfx));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                            | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Masking with the group and other bits must leave nothing: the cache holds a private key, so
    // the owner alone may reach it.
    EXPECT_EQ(QFile::permissions(cache) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(cache) & QFileDevice::ReadOwner);
    // The sources stay as set: the next loading goes through the cache again.
    EXPECT_EQ(ssl.URLPFX(), server.url());
    EXPECT_EQ(ssl.ArquivoPFX(), cache);

    const QDate venc = ssl.CertDataVenc().date();
    // A cached certificate is renewed when 15 days or fewer remain, unless the cache was already
    // written that day. At 16 days there is no request. At 15 days with a file from the day before
    // there is one. With a file from the same day there is none, even with 3 days left, so renewal
    // is tried at most once a day.
    struct Row
    {
        int diasRestantes;
        bool gravadoHoje;
        int downloads;
    } rows[] = {{16, false, 0}, {15, false, 1}, {15, true, 0}, {3, true, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.diasRestantes);
        const QDate hoje = venc.addDays(-row.diasRestantes);
        QFile file(cache);
        // Qt sets a file's time on an open file, and ReadWrite opens it without cutting its
        // content.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The file is dated either one hour into the simulated day or at the start of the day
        // before, on either side of the "written today" line.
        file.setFileTime(row.gravadoHoje ? hoje.startOfDay().addSecs(3600)
                                         : hoje.addDays(-1).startOfDay(),
                         QFileDevice::FileModificationTime);
        file.close();
        TDFeSSL again;
        setUpUrl(again, server.url(), cache, c.empresa);
        // Replaces the current date, so expiry can be brought near without another certificate.
        // The date is captured by value.
        again.Hoje = [hoje] { return hoje; };
        // The server is shared by all the rows, so the downloads of one row are the difference in
        // its count.
        const int before = server.requests();
        again.CarregarCertificado();
        EXPECT_EQ(again.CertCNPJ(), QStringLiteral("11222333000181"));
        EXPECT_EQ(server.requests() - before, row.downloads);
    }
}

// Four downloads that must fail, with the cache checked after three of them: it must either not
// come into being or keep its former bytes.
TEST(CertificadoUrlTest, RefusesFailedDownloadsAnotherCompanyAndAnUntrustedServer)
{
    const CompanyCertificates &c = pki();
    const QString cache = c.folder + QStringLiteral("/cache2/empresa.pfx");
    // Clears what an earlier run left, or the checks that no cache was written would mean nothing.
    QDir(c.folder + QStringLiteral("/cache2")).removeRecursively();
    {
        PfxServer server(404, "nada");
        TDFeSSL ssl;
        setUpUrl(ssl, server.url(), cache, c.empresa);
        EXPECT_EQ(messageOf([&] { ssl.CarregarCertificado(); }),
                  QStringLiteral("Http erro 404, baixando Certificado de %1")
                      .arg(server.url())
                      .toStdString());
        EXPECT_FALSE(QFile::exists(cache));
    }
    {
        PfxServer server(200, "nao e um pfx");
        TDFeSSL ssl;
        setUpUrl(ssl, server.url(), cache, c.empresa);
        EXPECT_EQ(
            messageOf([&] { ssl.CarregarCertificado(); }),
            QStringLiteral("Certificado obtido de %1 é inválido").arg(server.url()).toStdString());
        EXPECT_FALSE(QFile::exists(cache));
    }
    {
        // The server's certificate is not trusted without the test authority.
        PfxServer server(200, readFile(c.empresa.pfx));
        TDFeSSL ssl;
        setUpUrl(ssl, server.url(), cache, c.empresa);
        ssl.CAFileHTTPS.clear();
        // Status 0 stands for no HTTP answer at all, since the connection fails during the
        // handshake. The server accordingly counts no request.
        EXPECT_EQ(messageOf([&] { ssl.CarregarCertificado(); }).rfind("Http erro 0,", 0), 0u);
        EXPECT_EQ(server.requests(), 0);
    }
    {
        // A cache close to expiry is renewed only with the same company's certificate.
        QDir().mkpath(c.folder + QStringLiteral("/cache2"));
        QFile::copy(c.store + QStringLiteral("/empresa.pfx"), cache);
        const QByteArray before = readFile(cache);
        PfxServer server(200, readFile(c.store + QStringLiteral("/outra.pfx")));
        TDFeSSL ssl;
        // setUpUrl() is not used here because the folder's certificates open with storePassword.
        ssl.setSSLCryptLib(cryOpenSSL);
        ssl.CAFileHTTPS = c.caPem;
        ssl.setArquivoPFX(cache);
        ssl.setURLPFX(server.url());
        ssl.setSenha(c.storePassword.toUtf8());
        // For a certificate valid for 400 days, this leaves about two, within the 15-day limit.
        // The copy made just now is also dated long before this simulated day, so it does not
        // count as written today.
        ssl.Hoje = [] { return QDate::currentDate().addDays(398); };
        EXPECT_EQ(messageOf([&] { ssl.CarregarCertificado(); }),
                  QStringLiteral("CNPJ do Certificado obtido de %1 é diferente do CNPJ atual")
                      .arg(server.url())
                      .toStdString());
        // The download did take place, so the refusal comes from comparing the two companies, and
        // the cache must still hold the old bytes.
        EXPECT_EQ(server.requests(), 1);
        EXPECT_EQ(readFile(cache), before);
    }
}

// An expired certificate still loads and can be read. One without a private key is treated
// differently by the two back-ends: cryWinCrypt refuses to load it, while cryOpenSSL loads it and
// fails once the key is needed.
TEST(CertificadoTest, ExpiredAndKeylessCertificates)
{
    const CompanyCertificates &c = pki();
    TDFeSSL vencido;
    setUp(vencido, c.vencido);
    EXPECT_EQ(vencido.CertRazaoSocial(), QStringLiteral("EMPRESA TESTE LTDA"));
    // The expiry is fixed in UTC and then converted, so the test holds in any time zone.
    EXPECT_EQ(vencido.CertDataVenc(),
              QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC).toLocalTime());
    EXPECT_LT(vencido.CertDataVenc(), QDateTime::currentDateTime());

    TDFeSSL semChave;
    setUp(semChave, c.semChave);
    EXPECT_EQ(messageOf([&] { semChave.CarregarCertificado(); }),
              "PFXDataToCertContextWinApi: Falha ao localizar o Certificado com a Chave Privada.");
    semChave.setSSLCryptLib(cryOpenSSL);
    semChave.setArquivoPFX(c.semChave.pfx);
    EXPECT_EQ(semChave.CertCNPJ(), QStringLiteral("11222333000181"));
    // A plain try block instead of messageOf(), because the exception's type is checked as well as
    // its text.
    try {
        semChave.Assinar(fixture("nfe-assinar.xml"), QStringLiteral("NFe"),
                         QStringLiteral("infNFe"));
        ADD_FAILURE() << "signed without a key";
    } catch (const EFisDFeExceptionNoPrivateKey &e) {
        EXPECT_STREQ(e.what(), "Certificado sem chave privada");
    }
    // With the last argument true the digest needs the private key, unlike the plain digests in
    // the other tests.
    EXPECT_EQ(messageOf([&] { semChave.CalcHash("abc", dgstSHA256, outHexa, true); }),
              "Certificado sem chave privada");
}

TEST(CertificadoTest, DigestsOfFilesAndKeyedDigests)
{
    const CompanyCertificates &c = pki();
    TDFeSSL ssl;
    setUp(ssl, c.empresa);
    const QString file = c.folder + QStringLiteral("/hash.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("The quick brown fox jumps over the lazy dog");
    // Writes the buffered text out before CalcHashArquivo() opens the file by its path.
    f.close();
    EXPECT_EQ(ssl.CalcHashArquivo(file, dgstSHA256, outHexa),
              QByteArray("D7A8FBB307D7809469CA9ABCB0082E4F8D5651E46D3CDB762D02D0BF37C9E592"));
    EXPECT_EQ(messageOf([&] { ssl.CalcHashArquivo(c.folder + "/nao.txt", dgstSHA1, outHexa); }),
              QStringLiteral("Arquivo: %1/nao.txt não encontrado").arg(c.folder).toStdString());
    // RFC 4231 cases 1 and 6 (a key longer than the block).
    EXPECT_EQ(ssl.CalcHMAC("Hi There", QByteArray(20, '\x0b'), dgstSHA256).toHex(),
              QByteArray("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"));
    // 131 bytes exceed SHA-256's block of 64, so HMAC first hashes the key down to 32 bytes. The
    // 20-byte key above takes the other route and is padded with zeros.
    EXPECT_EQ(ssl.CalcHMAC("Test Using Larger Than Block-Size Key - Hash Key First",
                           QByteArray(131, '\xaa'), dgstSHA256)
                  .toHex(),
              QByteArray("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"));
}

TEST(AssinaturaTest, AntesDeAssinarLetsTheOwnerSign)
{
    const CompanyCertificates &c = pki();
    TDFeSSL ssl;
    setUp(ssl, c.empresa);
    QString visto;
    // The callback gets the document by reference. Once it has changed it, Assinar() returns that
    // text as it stands and adds no signature of its own. visto is captured by reference and must
    // outlive the callback.
    ssl.AntesDeAssinar = [&visto](QByteArray &xml, const QString &doc, const QString &inf,
                                  const QString &, const QString &, const QString &) {
        visto = doc + QLatin1Char('/') + inf;
        xml = "<assinado/>";
    };
    EXPECT_EQ(
        ssl.Assinar(fixture("nfe-assinar.xml"), QStringLiteral("NFe"), QStringLiteral("infNFe")),
        QByteArray("<assinado/>"));
    EXPECT_EQ(visto, QStringLiteral("NFe/infNFe"));
    // Left unchanged, the XML back-end signs.
    ssl.AntesDeAssinar = [](QByteArray &, const QString &, const QString &, const QString &,
                            const QString &, const QString &) {};
    const QByteArray signed_ = ssl.Assinar(fixture("nfe-assinar.xml"), QStringLiteral("NFe"),
                                           QStringLiteral("infNFe"));
    EXPECT_TRUE(TDFeSSLXmlSignClass::PosicaoAssinatura(signed_));
}

// These helpers work on the text alone, so no back-end or certificate is set.
TEST(AssinaturaTest, TextLevelHelpers)
{
    TDFeSSL ssl;
    const QByteArray xml = "<NFe><infNFe Id=\"NFe123\"><a>1</a></infNFe></NFe>";
    // Puts an unfilled signature just before the closing tag of the named element and takes the
    // Reference from the Id found in the text, so "NFe123" becomes "#NFe123". The second argument
    // decides whether KeyInfo is written.
    const QByteArray com = ssl.SSLXmlSignClass().InserirElementoAssinatura(xml, true,
                                                                           QStringLiteral("NFe"));
    EXPECT_TRUE(com.startsWith("<NFe><infNFe Id=\"NFe123\"><a>1</a></infNFe><Signature "));
    EXPECT_TRUE(com.endsWith("</Signature></NFe>"));
    EXPECT_TRUE(com.contains("<Reference URI=\"#NFe123\">"));
    EXPECT_TRUE(com.contains("<X509Data>"));
    EXPECT_FALSE(ssl.SSLXmlSignClass()
                     .InserirElementoAssinatura(xml, false, QStringLiteral("NFe"))
                     .contains("KeyInfo"));
    // The place is found by the closing tag, so naming an element that the text does not hold is
    // an error.
    EXPECT_EQ(messageOf([&] {
                  ssl.SSLXmlSignClass().InserirElementoAssinatura(xml, true,
                                                                  QStringLiteral("CTe"));
              }),
              "Não encontrei final do elemento: </CTe>");

    // One input covers several rules: the ISO-8859-1 declaration and its line break go, whitespace
    // goes from inside SignatureValue and from between the tags after it, and of two certificates
    // the last one, "novo", stays.
    const QByteArray assinado
        = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<NFe><Signature><SignedInfo/>"
          "<SignatureValue>AB CD</SignatureValue>\n<KeyInfo> <X509Data><X509Certificate>velho"
          "</X509Certificate><X509Certificate>novo</X509Certificate></X509Data> </KeyInfo>"
          "</Signature></NFe>";
    EXPECT_EQ(
        TDFeSSLXmlSignClass::AjustarTextoAssinado(assinado),
        QByteArray("<NFe><Signature><SignedInfo/><SignatureValue>ABCD</SignatureValue><KeyInfo>"
                   "<X509Data><X509Certificate>novo</X509Certificate></X509Data></KeyInfo>"
                   "</Signature></NFe>"));
    // A certificate given as the second argument replaces those in the text.
    EXPECT_EQ(
        TDFeSSLXmlSignClass::AjustarTextoAssinado(assinado, "CERT"),
        QByteArray("<NFe><Signature><SignedInfo/><SignatureValue>ABCD</SignatureValue><KeyInfo>"
                   "<X509Data><X509Certificate>CERT</X509Certificate></X509Data></KeyInfo>"
                   "</Signature></NFe>"));
    // A UTF-8 declaration is kept, unlike the ISO-8859-1 one above, and an empty KeyInfo gets its
    // X509Data built around the given certificate.
    EXPECT_EQ(
        TDFeSSLXmlSignClass::AjustarTextoAssinado(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><SignatureValue>X</SignatureValue>"
            "<KeyInfo></KeyInfo></a>",
            "C"),
        QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><SignatureValue>X</SignatureValue>"
            "<KeyInfo><X509Data><X509Certificate>C</X509Certificate></X509Data></KeyInfo></a>"));

    // The tag is found whatever its letter case, but the word alone, outside a tag, is not a
    // signature.
    EXPECT_TRUE(TDFeSSLXmlSignClass::PosicaoAssinatura("<a><SIGNATURE xmlns=\"x\"/></a>"));
    EXPECT_FALSE(TDFeSSLXmlSignClass::PosicaoAssinatura("<a>Signature</a>"));
}

// Covers listing the certificates in a folder, loading one by serial number and picking one
// through the Seletor callback.
TEST(CertificadoStoreTest, ListsTheFolderAndLoadsBySerial)
{
    const CompanyCertificates &c = pki();
    TDFeSSL ssl;
    ssl.setSSLCryptLib(cryWinCrypt);
    ssl.PastaCertificados = c.store;
    ssl.ModuloPKCS11.clear(); // the folder alone
    ssl.setSenha(c.storePassword.toUtf8());
    ssl.LerCertificadosStore();
    // Stops the test if the count is wrong, because at(1) below needs a second entry.
    ASSERT_EQ(ssl.ListaCertificados.size(), 2);
    EXPECT_EQ(ssl.ListaCertificados.at(0).NumeroSerie, QStringLiteral("0080ABCDEF"));
    EXPECT_EQ(ssl.ListaCertificados.at(1).RazaoSocial, QStringLiteral("OUTRA EMPRESA SA"));
    EXPECT_EQ(ssl.ListaCertificados.at(1).Tipo, tpcDesconhecido);
    // Listing fills ListaCertificados but leaves no certificate loaded.
    EXPECT_FALSE(ssl.CertificadoLido());

    // The space is dropped when the number is set, so "23 45" finds the certificate with serial
    // number 2345.
    ssl.setNumeroSerie(QStringLiteral("23 45"));
    EXPECT_EQ(ssl.CertRazaoSocial(), QStringLiteral("OUTRA EMPRESA SA"));
    ssl.setNumeroSerie(QStringLiteral("99"));
    EXPECT_EQ(messageOf([&] { ssl.CarregarCertificado(); }),
              "Certificado Série: \"99\", não encontrado!");

    // Picking the second one loads it.
    ssl.Seletor = [](const QList<TDadosCertificado> &lista) { return int(lista.size()) - 1; };
    EXPECT_EQ(ssl.SelecionarCertificado(), QStringLiteral("2345"));
    EXPECT_EQ(ssl.NumeroSerie(), QStringLiteral("2345"));
    EXPECT_TRUE(ssl.CertificadoLido());
    // A negative index means nothing was picked, and the result is then an empty serial number.
    ssl.Seletor = [](const QList<TDadosCertificado> &) { return -1; };
    EXPECT_EQ(ssl.SelecionarCertificado(), QString());
}
