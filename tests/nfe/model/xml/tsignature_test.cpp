/*
 * Checks the Signature element that TSignature writes from four values: the reference URI, the
 * digest, the signature value and the certificate. The tests set those fields, call GerarXML and
 * read the text from Gerador.ArquivoFormatoXML. The golden file signature.xml was written for the
 * values in assinatura(), so the two must change together.
 */
#include "nfe/model/xml/tsignature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kd::nfe::xml {
namespace {

// Binary mode keeps line ends as stored, since the comparison is exact. A file that cannot be
// opened gives an empty string, so the comparison fails instead of throwing.
std::string lerAssinaturaEsperada(const std::filesystem::path &caminho)
{
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Leaves the produced document where the build keeps test artifacts.
void guardarArtefato(const std::string &teste, const std::string &nome, const std::string &texto)
{
    const auto pasta = std::filesystem::path(KARDOMIR_BINARY_DIR) / "test-artifacts" / teste;
    std::filesystem::create_directories(pasta);
    std::ofstream(pasta / nome, std::ios::binary | std::ios::trunc) << texto;
}

// Changing a value here breaks the golden file test; the other tests overwrite fields or compare
// with the object itself.
TSignature assinatura()
{
    TSignature s;
    s.URI = "#NFe35190511222333000181550010000001231102938471";
    s.DigestValue = "q1W2e3R4t5Y6u7I8o9P0a1S2d3F=";
    s.SignatureValue = "c2lnbmF0dXJlIHZhbHVlIG9mIHRoZSBkb2N1bWVudA==";
    s.X509Certificate = "MIIDcertificate";
    return s;
}

TEST(TSignature, WritesTheElementAsTheGoldenFile)
{
    TSignature s = assinatura();
    // Old text in the output proves that GerarXML starts afresh and does not append.
    s.Gerador.ArquivoFormatoXML = "left over";
    EXPECT_TRUE(s.GerarXML());
    // Saved before the comparison, so the produced text can be looked at when the check fails.
    guardarArtefato("test_nfe_model_xml", "signature.xml", s.Gerador.ArquivoFormatoXML);
    EXPECT_EQ(
        s.Gerador.ArquivoFormatoXML,
        lerAssinaturaEsperada(std::filesystem::path(KARDOMIR_FIXTURES) / "nfe" / "signature.xml"));
    EXPECT_EQ(s.Gerador.Opcoes.NivelIdentacao, 0);
}

TEST(TSignature, RealSizedCertificateIsNoFailure)
{
    TSignature s = assinatura();
    // Long values must raise neither a failure nor an alert, and the certificate has to come out
    // whole, without cuts or line breaks.
    s.X509Certificate = std::string(1800, 'A');
    s.SignatureValue = std::string(344, 'B');
    EXPECT_TRUE(s.GerarXML());
    EXPECT_TRUE(s.Gerador.ListaDeAlertas.empty());
    EXPECT_NE(s.Gerador.ArquivoFormatoXML.find("<X509Certificate>" + s.X509Certificate
                                               + "</X509Certificate>"),
              std::string::npos);
}

TEST(TSignature, EmptyValuesStillWriteTheWholeElement)
{
    TSignature s;
    // The result is not checked, as only the written text matters for empty values.
    s.GerarXML();
    // A reference, not a copy: after the second GerarXML below it shows the new text.
    const std::string &xml = s.Gerador.ArquivoFormatoXML;
    EXPECT_NE(xml.find("<Reference URI=\"\">"), std::string::npos);
    EXPECT_NE(xml.find("<DigestValue></DigestValue>"), std::string::npos);
    EXPECT_NE(xml.find("<SignatureValue></SignatureValue>"), std::string::npos);
    EXPECT_NE(xml.find("<X509Certificate></X509Certificate>"), std::string::npos);
    // Values are written as held, never filtered.
    s.DigestValue = "a&b";
    s.GerarXML();
    EXPECT_NE(xml.find("<DigestValue>a&b</DigestValue>"), std::string::npos);
}

TEST(TSignature, CopiesValuesNotTheWriter)
{
    TSignature a = assinatura();
    a.GerarXML();
    TSignature b;
    // Assignment takes over the values only. The output of b stays empty although a has already
    // written its element, so b needs its own GerarXML.
    b = a;
    EXPECT_EQ(b.URI, a.URI);
    EXPECT_EQ(b.Gerador.ArquivoFormatoXML, "");
    document::TSignature valores;
    valores.Assign(a);
    EXPECT_EQ(valores.X509Certificate, a.X509Certificate);
}

} // namespace
} // namespace kd::nfe::xml
