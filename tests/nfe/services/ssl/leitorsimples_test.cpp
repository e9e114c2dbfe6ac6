/*
 * Puts each document through TDFeSSL twice, once with the plain reader allowed and once with
 * libxml2 forced, and compares the results. The helpers assinar() and verificar() pack output,
 * exception text and the reader that answered into plain structs, so a refusal can be compared
 * like a success. The tests go from documents that must stay with the plain reader, through ones
 * that must leave it and signatures that must fail, to random byte and element changes. All of
 * them sign with the empresa certificate, which setUp() loads.
 */
#include "companycertificates.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/services/ssl/backends.h"
#include "nfe/services/ssl/documentosimples.h"
#include "nfe/services/ssl/tdfessl.h"
#include "sslteste.h"

#include <QFile>

#include <random>

#include <gtest/gtest.h>
#include <libxml/xmlerror.h>

// The plain form's own reader against libxml2's: every document gets one answer from both,
// signed documents are the same bytes, and what the plain reader does not take goes to
// libxml2.
using namespace kd::nfe;
using namespace kd::nfe::ssl;
using kd::nfe::ssl::test::CompanyCertificates;
using kd::nfe::ssl::test::keepArtifact;
using kd::nfe::ssl::test::readFile;
using kd::nfe::ssl::test::xmlsec1Verifies;

namespace {

// Uses EXPECT because ASSERT needs a void function, so a test goes on after a failed generation,
// with the openssl message already reported.
const CompanyCertificates &certificadosDeTeste()
{
    const CompanyCertificates &c = CompanyCertificates::get();
    EXPECT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    return c;
}

// When signing throws, xml stays empty and erro holds the message; on success erro is empty.
// Comparing both fields therefore covers either outcome.
struct Assinatura
{
    QByteArray xml;
    std::string erro;
    LeitorAssinatura leitor;
};

// A refusal can arrive in two ways: ok false with a motivo, or an exception whose text lands in
// erro.
struct Veredito
{
    bool ok = false;
    QString motivo;
    std::string erro;
    LeitorAssinatura leitor;
};

// libxml2's complaints about the broken documents stay out of the test's output.
void calar(void *, const char *, ...) {}

// The libxml2 error handler is global state, so it has to be put back: passing a null function
// restores the library's default one, which prints to stderr.
struct SemQueixas
{
    SemQueixas() { xmlSetGenericErrorFunc(nullptr, calar); }
    ~SemQueixas() { xmlSetGenericErrorFunc(nullptr, nullptr); }
};

// Sends every document of this thread to libxml2 while it lives.
struct SoLibXml2
{
    // The destructor switches the mode off rather than restoring an earlier value, so these
    // objects must not be nested: the inner one would end the outer one's effect.
    explicit SoLibXml2(bool so) { usarSoLibXml2(so); }
    ~SoLibXml2() { usarSoLibXml2(false); }
};

// Only EFisDFeException counts as an answer; any other exception escapes and fails the test.
Assinatura assinar(TDFeSSL &ssl, const QByteArray &xml, bool soLibXml2,
                   const char *docElement = "NFe", const char *infElement = "infNFe",
                   const char *idSignature = "")
{
    const SoLibXml2 modo(soLibXml2);
    Assinatura a;
    try {
        a.xml = ssl.Assinar(xml, QLatin1String(docElement), QLatin1String(infElement),
                            QLatin1String(idSignature));
    } catch (const EFisDFeException &e) {
        a.erro = e.what();
    }
    // Read straight after the call, and also after an exception, because the next signing or check
    // would replace the value.
    a.leitor = ultimoLeitorAssinatura();
    return a;
}

// The reason comes back through v.motivo, which the call fills by reference, and the forced mode
// lasts until the function returns.
Veredito verificar(TDFeSSL &ssl, const QByteArray &xml, bool soLibXml2,
                   const char *infElement = "infNFe")
{
    const SoLibXml2 modo(soLibXml2);
    Veredito v;
    try {
        v.ok = ssl.VerificarAssinatura(xml, v.motivo, QLatin1String(infElement));
    } catch (const EFisDFeException &e) {
        v.erro = e.what();
    }
    v.leitor = ultimoLeitorAssinatura();
    return v;
}

void setUp(TDFeSSL &ssl)
{
    ssl.setSSLCryptLib(cryWinCrypt);
    ssl.setSSLXmlSignLib(xsLibXml2);
    ssl.setArquivoPFX(certificadosDeTeste().empresa.pfx);
    ssl.setSenha(certificadosDeTeste().empresa.password.toUtf8());
}

// Builds an unsigned note with no white space between its elements. Both arguments go in as raw
// markup, so the caller escapes them. The XML declaration is exactly 38 bytes long, which is why
// rows below use mid(38) to drop it.
QByteArray nota(const QByteArray &infNFe, const QByteArray &ide = "<ide><cUF>35</cUF></ide>")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe "
           "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe "
           + infNFe + ">" + ide
           + "<emit><CNPJ>11222333000181</CNPJ><xNome>EMPRESA TESTE LTDA</xNome></emit>"
             "<det nItem=\"1\"><prod><xProd>Parafuso &amp; porca</xProd></prod></det>"
             "</infNFe></NFe>";
}

// The signature's Reference points at this Id, as URI="#NFe3524...", so rows that edit either side
// break the link between them.
const QByteArray kAtributos
    = "versao=\"4.00\" Id=\"NFe35240111222333000181550010000000011000000010\"";

// Leaves leitor out on purpose: the two runs may use different readers, and only their answers
// have to agree.
void expectMesmoVeredito(const Veredito &rapido, const Veredito &libxml2)
{
    EXPECT_EQ(rapido.ok, libxml2.ok);
    EXPECT_EQ(rapido.motivo, libxml2.motivo);
    EXPECT_EQ(rapido.erro, libxml2.erro);
}

} // namespace

// Plain notes, as this program and other issuers write them, signed by the plain reader: the
// same bytes libxml2's path gives, checked by xmlsec1, and checked again by the plain reader.
TEST(LeitorSimplesTest, APlainNoteIsSignedByteForByteAsThroughLibXml2)
{
    const CompanyCertificates &c = certificadosDeTeste();
    // The last three fields are passed on to assinar(), and their defaults fit a note, so only
    // events, number voiding and the signature Id row have to set them.
    struct Row
    {
        const char *nome;
        QByteArray xml;
        const char *doc = "NFe";
        const char *inf = "infNFe";
        const char *idSignature = "";
    } rows[] = {
        {"fixture", readFile(QStringLiteral(KARDOMIR_FIXTURES "/nfe/nfe-assinar.xml"))},
        {"evento", readFile(QStringLiteral(KARDOMIR_FIXTURES "/nfe/evento-assinar.xml")), "evento",
         "infEvento"},
        {"inutilizacao", readFile(QStringLiteral(KARDOMIR_FIXTURES "/nfe/inutnfe-assinar.xml")),
         "inutNFe", "infInut"},
        {"atributos-em-outra-ordem",
         nota("Id=\"NFe35240111222333000181550010000000011000000010\" versao=\"4.00\"")},
        {"referencias-e-acentos",
         nota(kAtributos, "<ide><natOp>A&quot;B&apos;C&#39;D&#62;E&gt;F&lt;G&#38;</natOp>"
                          "<xObs>Pe\xc3\xa7"
                          "a \xe2\x80\x93 1/2\" e 'x'\t.</xObs></ide>")},
        {"atributos-com-referencias",
         nota(kAtributos, "<ide><obs xCampo=\"a&apos;b&quot;c&gt;d&amp;e \xc3\xa9\" "
                          "xTexto=\"x\">1</obs></ide>")},
        {"elementos-vazios", nota(kAtributos, "<ide><a/><b x=\"1\"/><c /><d x=\"1\" /></ide>")},
        {"sem-declaracao", nota(kAtributos).mid(38)},
        {"declaracao-minuscula-e-standalone",
         "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"
             + nota(kAtributos).mid(38)},
        {"nfeProc", "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                        + nota(kAtributos).mid(38) + "</nfeProc>"},
        {"quebras-de-linha", nota(kAtributos).replace("<emit>", "\r\n<emit>")},
        {"id-da-assinatura", nota(kAtributos), "NFe", "infNFe", " Id=\"Assinatura1\""},
    };
    TDFeSSL ssl;
    setUp(ssl);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nome);
        // The libxml2 result is the reference. If it failed, two equal errors would prove nothing,
        // hence the ASSERT on its erro below.
        const Assinatura libxml2 = assinar(ssl, row.xml, true, row.doc, row.inf, row.idSignature);
        const Assinatura rapido = assinar(ssl, row.xml, false, row.doc, row.inf, row.idSignature);
        ASSERT_EQ(libxml2.erro, "");
        // Without this check a silent fallback to libxml2 would make the byte comparison pass
        // while testing nothing.
        EXPECT_EQ(rapido.leitor, LeitorAssinatura::Simples);
        EXPECT_EQ(rapido.erro, "");
        EXPECT_EQ(rapido.xml, libxml2.xml);
        const QString artifact = keepArtifact(QLatin1String(row.nome) + QStringLiteral(".xml"),
                                              rapido.xml, c.empresa.pem);
        // An outside implementation has to accept the signature too, since both paths here could
        // share the same mistake.
        EXPECT_TRUE(xmlsec1Verifies(artifact, c.empresa.pem, row.inf));
        const Veredito v = verificar(ssl, rapido.xml, false, row.inf);
        EXPECT_TRUE(v.ok) << v.motivo.toStdString() << v.erro;
        EXPECT_EQ(v.leitor, LeitorAssinatura::Simples);
    }
    // The other digests a fiscal document may use.
    for (const TSSLDgst digest : {dgstSHA256, dgstSHA512}) {
        SCOPED_TRACE(int(digest));
        // The setting stays on the object, so both signatures and the check below use the same
        // digest.
        ssl.SSLDgst = digest;
        const Assinatura libxml2 = assinar(ssl, nota(kAtributos), true);
        const Assinatura rapido = assinar(ssl, nota(kAtributos), false);
        EXPECT_EQ(rapido.leitor, LeitorAssinatura::Simples);
        EXPECT_EQ(rapido.xml, libxml2.xml);
        // The rsa-sha256 and rsa-sha512 identifiers both start this way, while the SHA-1 one is
        // xmldsig#rsa-sha1, so this shows that the digest setting took effect.
        EXPECT_TRUE(rapido.xml.contains("xmldsig-more#rsa-sha"));
        const Veredito v = verificar(ssl, rapido.xml, false);
        EXPECT_TRUE(v.ok) << v.motivo.toStdString() << v.erro;
        EXPECT_EQ(v.leitor, LeitorAssinatura::Simples);
    }
}

// What the plain reader does not take: each goes to libxml2, for signing and for checking,
// with the answer libxml2's path alone gives.
TEST(LeitorSimplesTest, DocumentsOutsideThePlainFormGoToLibXml2WithTheSameAnswer)
{
    const SemQueixas semQueixas;
    TDFeSSL ssl;
    setUp(ssl);
    const QByteArray original = nota(kAtributos);
    const QByteArray assinado = assinar(ssl, original, true).xml;
    ASSERT_FALSE(assinado.isEmpty());
    // Each row replaces the first occurrence of de with para, which adds one feature outside the
    // plain form and leaves the rest of the note alone.
    struct Row
    {
        const char *nome;
        QByteArray de;
        QByteArray para;
    } rows[] = {
        {"comentario", "<emit>", "<!-- emitente --><emit>"},
        {"comentario-antes-da-raiz", "<NFe ", "<!-- nota --><NFe "},
        {"cdata", "EMPRESA TESTE LTDA", "<![CDATA[EMPRESA TESTE LTDA]]>"},
        {"cdata-com-outro-texto", "EMPRESA TESTE LTDA", "<![CDATA[EMPRESA <TESTE> LTDA]]>"},
        {"doctype", "<NFe ", "<!DOCTYPE NFe><NFe "},
        {"entidade", "<NFe ", "<!DOCTYPE NFe [<!ENTITY e \"EMPRESA\">]><NFe "},
        {"entidade-usada", "<xNome>EMPRESA", "<xNome>&e;"},
        {"instrucao", "<emit>", "<?pi dado?><emit>"},
        {"ns-prefixado-em-outro-lugar", "<emit>", "<emit xmlns:x=\"urn:x\">"},
        {"ns-depois-de-atributo", "<det nItem=\"1\">",
         "<det nItem=\"1\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"},
        {"ns-vazio", "<emit>", "<emit xmlns=\"\">"},
        {"ns-relativo", "<emit>", "<emit xmlns=\"nfe\">"},
        {"elemento-prefixado", "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">",
         "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
         "xmlns:n=\"http://www.portalfiscal.inf.br/nfe\">"},
        {"espaco-entre-elementos", "<emit>", " <emit>"},
        {"quebra-entre-elementos", "</ide>", "</ide>\n "},
        {"espaco-antes-da-assinatura", "</infNFe>", "</infNFe> "},
        {"aspas-simples-e-espacos-na-marca", "<det nItem=\"1\">", "<det  nItem = '1' >"},
        {"fim-de-marca-com-espaco", "</xNome>", "</xNome >"},
        {"referencia-a-acento", "EMPRESA", "EMPR&#201;SA"},
        {"utf8-de-quatro-bytes", "porca", "porca \xf0\x9f\x94\xa9"},
        {"utf8-invalido", "porca", "porc\xe3"},
        {"controle", "porca", "porca\x01"},
        {"atributo-repetido", "<det nItem=\"1\">", "<det nItem=\"1\" nItem=\"2\">"},
        {"marcas-trocadas", "</xNome></emit>", "</emit></xNome>"},
        {"texto-depois-da-raiz", "</NFe>", "</NFe>x"},
        {"tabulacao-em-atributo", "nItem=\"1\"", "nItem=\"\t1\""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nome);
        // A row whose text is absent would get -1 from indexOf below and test nothing useful.
        ASSERT_TRUE(original.contains(row.de));
        // The change is made to the unsigned and to the signed note, because the check must agree
        // on a document without a signature as well.
        for (const QByteArray *base : {&original, &assinado}) {
            QByteArray xml = *base;
            xml.replace(xml.indexOf(row.de), row.de.size(), row.para);
            // Asks the reader directly, so the refusal is known to come from parsing and not from
            // a later step of the check that falls back to libxml2.
            EXPECT_FALSE(
                DocumentoSimples().ler(std::string_view(xml.constData(), std::size_t(xml.size())),
                                       DocumentoSimples::Modo::Verificar));
            const Veredito rapido = verificar(ssl, xml, false);
            EXPECT_EQ(rapido.leitor, LeitorAssinatura::LibXml2);
            expectMesmoVeredito(rapido, verificar(ssl, xml, true));
            // Signing is compared on the unsigned note only; the signed one already carries a
            // Signature.
            if (base == &original) {
                const Assinatura a = assinar(ssl, xml, false);
                EXPECT_EQ(a.leitor, LeitorAssinatura::LibXml2);
                const Assinatura b = assinar(ssl, xml, true);
                EXPECT_EQ(a.xml, b.xml);
                EXPECT_EQ(a.erro, b.erro);
            }
        }
    }
}

// A plain document whose signature does not hold is refused with libxml2's path's reason.
TEST(LeitorSimplesTest, APlainDocumentThatFailsIsRefusedWithTheSameReason)
{
    TDFeSSL ssl;
    setUp(ssl);
    const QByteArray assinado = assinar(ssl, nota(kAtributos), false).xml;
    // The 17 is the length of "<X509Certificate>", so this starts at the first character of the
    // base64 text. The row sem-certificado cuts it at the closing tag and empties the element.
    const QByteArray certificado = assinado.mid(assinado.indexOf("<X509Certificate>") + 17);
    // The rows that insert AAAA or MIIB add four base64 characters, which is three whole bytes:
    // the text still decodes, but a 20-byte SHA-1 digest becomes 23 bytes long. Those rows
    // therefore test a wrong value and not broken base64.
    struct Row
    {
        const char *nome;
        QByteArray de;
        QByteArray para;
    } rows[] = {
        {"conteudo", "<cUF>35</cUF>", "<cUF>36</cUF>"},
        {"atributo", "nItem=\"1\"", "nItem=\"2\""},
        {"resumo", "<DigestValue>", "<DigestValue>AAAA"},
        {"valor", "<SignatureValue>", "<SignatureValue>AAAA"},
        {"certificado", "<X509Certificate>", "<X509Certificate>MIIB"},
        {"sem-certificado", certificado.left(certificado.indexOf("</X509Certificate>")), ""},
        {"uri-sem-elemento", "URI=\"#NFe", "URI=\"#NFx"},
        {"uri-do-documento", "URI=\"#NFe35240111222333000181550010000000011000000010\"",
         "URI=\"\""},
        {"id-trocado", "Id=\"NFe35240111222333000181550010000000011000000010\"",
         "Id=\"NFe35240111222333000181550010000000011000000011\""},
        {"metodo-desconhecido", "xmldsig#rsa-sha1", "xmldsig#rsa-md5"},
        {"resumo-sha256", "xmldsig#sha1", "xmlenc#sha256"},
        {"c14n-exclusivo",
         "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\">",
         "<Transform Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\">"},
        {"c14n-com-comentarios",
         "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\">",
         "<CanonicalizationMethod "
         "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments\">"},
        {"sem-envelope",
         "<Transform "
         "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>",
         ""},
        {"duas-referencias", "</Reference>", "</Reference><Reference URI=\"\"></Reference>"},
        {"assinatura-em-outro-ns", "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">",
         "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig-more#\">"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nome);
        // Every piece must exist in the signed note, or the row would silently change nothing
        // meaningful.
        ASSERT_TRUE(assinado.contains(row.de));
        QByteArray xml = assinado;
        xml.replace(xml.indexOf(row.de), row.de.size(), row.para);
        const Veredito libxml2 = verificar(ssl, xml, true);
        const Veredito rapido = verificar(ssl, xml, false);
        expectMesmoVeredito(rapido, libxml2);
        // A refusal by the plain reader is not final: libxml2 has to repeat the check and supply
        // the reason, so it must be the reader recorded. A row that still verifies may be answered
        // by either.
        if (!libxml2.ok) {
            EXPECT_EQ(rapido.leitor, LeitorAssinatura::LibXml2);
        }
    }
    // The enveloped signature inside what it signs is left out of the digest by both.
    QByteArray dentro = assinado;
    // The trailing space keeps the search from stopping at SignatureMethod or SignatureValue; the
    // 12 below is the length of "</Signature>".
    const qsizetype inicio = dentro.indexOf("<Signature ");
    const QByteArray assinatura = dentro.mid(inicio, dentro.indexOf("</Signature>") + 12 - inicio);
    // Cut first and search afterwards, so that the position of </infNFe> is taken from the text as
    // it stands when the signature goes back in.
    dentro.remove(inicio, assinatura.size());
    dentro.insert(dentro.indexOf("</infNFe>"), assinatura);
    const Veredito libxml2 = verificar(ssl, dentro, true);
    expectMesmoVeredito(verificar(ssl, dentro, false), libxml2);
}

// Random changes to a signed and to an unsigned note: whatever each becomes, both readers
// give it one answer, and a note both sign is signed into the same bytes.
TEST(LeitorSimplesTest, RandomChangesGetOneAnswerFromBothReaders)
{
    const SemQueixas semQueixas;
    TDFeSSL ssl;
    setUp(ssl);
    const QByteArray original = nota(kAtributos,
                                     "<ide><natOp>A&quot;B</natOp><obs x=\"a&apos;\"/></ide>");
    const QByteArray assinado = assinar(ssl, original, true).xml;
    ASSERT_FALSE(assinado.isEmpty());
    // The seed fixes the sequence of draws, but not the documents: the key and certificate are
    // generated anew for each run, so the signed bytes differ.
    std::mt19937 sorteio(108);
    // Mostly characters that matter to XML markup, plus the two bytes of é, which are drawn one at
    // a time and so can leave invalid UTF-8.
    static const char kTroca[] = "<>&;\"'= /!?#x:\t\n\r-a1\xc3\xa9";
    // Makes one to three changes to a copy. Each removes four bytes at most, so no more than 12
    // are lost and the size used as a divisor below cannot reach zero.
    const auto mudar = [&](QByteArray xml) {
        const int mudancas = 1 + int(sorteio() % 3);
        for (int m = 0; m < mudancas; ++m) {
            const qsizetype at = qsizetype(sorteio() % std::uint32_t(xml.size()));
            // About one draw in eight is any byte at all, NUL included; the others come from
            // kTroca, where the -1 leaves out the string's terminator.
            const char c = sorteio() % 8 == 0 ? char(sorteio() % 256)
                                              : kTroca[sorteio() % (sizeof kTroca - 1)];
            switch (sorteio() % 3) {
            case 0:
                xml[at] = c;
                break;
            case 1:
                xml.insert(at, c);
                break;
            default:
                xml.remove(at, 1 + qsizetype(sorteio() % 4));
                break;
            }
        }
        return xml;
    };
    int rapidos = 0;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray xml = mudar(assinado);
        const Veredito rapido = verificar(ssl, xml, false);
        const Veredito libxml2 = verificar(ssl, xml, true);
        // Counts how often the plain reader gave the answer, so the test can tell that it took
        // part and did not pass on libxml2 alone.
        rapidos += rapido.leitor == LeitorAssinatura::Simples;
        if (rapido.ok != libxml2.ok || rapido.motivo != libxml2.motivo
            || rapido.erro != libxml2.erro) {
            // Prints the whole document, since the seed alone would not rebuild it, and stops at
            // the first difference.
            ADD_FAILURE() << "check differs for:\n" << xml.toStdString();
            break;
        }
    }
    // Changes inside texts keep many documents valid and plain; the plain reader checked them.
    EXPECT_GT(rapidos, 0);
    // Signing gets its own, shorter run on the unsigned note. Many changes make it unsignable, and
    // then the two error texts must match.
    for (int i = 0; i < 150; ++i) {
        const QByteArray xml = mudar(original);
        const Assinatura rapido = assinar(ssl, xml, false);
        const Assinatura libxml2 = assinar(ssl, xml, true);
        if (rapido.xml != libxml2.xml || rapido.erro != libxml2.erro) {
            ADD_FAILURE() << "signing differs for:\n" << xml.toStdString();
            break;
        }
    }
}

// Whole elements of a signed note removed, repeated or moved (two SignedInfo, a Reference in
// KeyInfo, the signature before what it signs...): both readers find the same signature and
// parts, and give one answer.
TEST(LeitorSimplesTest, ElementsMovedAroundGetOneAnswerFromBothReaders)
{
    const SemQueixas semQueixas;
    TDFeSSL ssl;
    setUp(ssl);
    const QByteArray assinado = assinar(ssl, nota(kAtributos), true).xml;
    ASSERT_FALSE(assinado.isEmpty());
    // Moves whole elements rather than bytes, so the markup often stays well formed and the
    // differences lie in where the signature's parts are found.
    std::mt19937 sorteio(1081);
    int rapidos = 0;
    for (int i = 0; i < 1500; ++i) {
        QByteArray xml = assinado;
        const int mudancas = 1 + int(sorteio() % 2);
        for (int m = 0; m < mudancas; ++m) {
            // Parsed again for every change, because the previous one shifted the offsets. If the
            // plain reader refuses the text, the changes end there and the document is compared as
            // it is.
            DocumentoSimples d;
            if (!d.ler(std::string_view(xml.constData(), std::size_t(xml.size())),
                       DocumentoSimples::Modo::Verificar))
                break;
            const auto &els = d.elementos();
            // Skips index 0, so the first element is never the piece taken, though it can be the
            // destination. The list needs at least two entries, or the divisor would be zero.
            const auto &el = els[1 + sorteio() % (els.size() - 1)];
            const QByteArray pedaco = xml.mid(el.inicio, el.fim - el.inicio);
            const auto &destino = els[sorteio() % els.size()];
            // Before another element, or as its last child.
            const qsizetype onde = sorteio() % 2 || destino.vazio ? destino.inicio
                                                                  : destino.inicioFechamento;
            switch (sorteio() % 3) {
            case 0:
                xml.remove(el.inicio, pedaco.size());
                break;
            case 1:
                xml.insert(onde, pedaco);
                break;
            default:
                // A destination inside the piece, or at either edge, would move it into itself or
                // nowhere, so the text is left unchanged.
                if (onde >= el.inicio && onde <= el.fim)
                    break;
                xml.insert(onde, pedaco);
                // Inserting ahead of the piece pushes the original along by its own length. For a
                // piece at 100 to 150 moved to 40, the original now starts at 150 and is removed
                // there; moved to 300, it still starts at 100.
                xml.remove(onde < el.inicio ? el.inicio + pedaco.size() : el.inicio,
                           pedaco.size());
                break;
            }
        }
        const Veredito rapido = verificar(ssl, xml, false);
        const Veredito libxml2 = verificar(ssl, xml, true);
        rapidos += rapido.leitor == LeitorAssinatura::Simples;
        if (rapido.ok != libxml2.ok || rapido.motivo != libxml2.motivo
            || rapido.erro != libxml2.erro) {
            ADD_FAILURE() << "check differs for:\n" << xml.toStdString();
            break;
        }
    }
    // Moves inside the signature's unsigned parts keep some notes valid and plain.
    EXPECT_GT(rapidos, 0);
}
