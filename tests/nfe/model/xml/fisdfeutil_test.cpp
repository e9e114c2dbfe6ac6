/*
 * Checks helpers for access keys, number formats, number validation, XML text and municipality
 * codes, mostly against fixed results. The key tests pass generated keys on to the validator and
 * the code extractor, so these must agree on the layout. The trade number tests compute check
 * digits with validators::Modulo11 and then alter one to get a refusal. The municipality lookups
 * need a FisIBGE.txt in place first: one test writes its own in a temporary folder, the other
 * points KARDOMIR_HOME at the runtime folder and restores the variable at the end.
 */
#include "nfe/model/xml/fisdfeutil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "validators/tfiscalcdigito.h"

namespace kd::nfe::xml {
namespace {

// Reads as 35, 1905, 11222333000181, 55, 001, 000000123, 1, 10293847 and the check digit 1: 44
// digits in all.
const std::string chave2019 = "35190511222333000181550010000001231102938471";
const std::string chave2022 = "35220311222333000181550010000001231123456709";

TEST(GerarChaveAcesso, KnownKeys)
{
    EXPECT_EQ(GerarChaveAcesso(35, DateTime::fromDate(2019, 5, 1), "11.222.333/0001-81", 1, 123, 1,
                               10293847, 55),
              chave2019);
    // Only the year and month enter the key: 15 March 2022 becomes 2203, and the day is lost.
    EXPECT_EQ(GerarChaveAcesso(35, DateTime::fromDate(2022, 3, 15), "11222333000181", 1, 123, 1,
                               12345670, 55),
              chave2022);
    EXPECT_EQ(FormatarChaveAcesso(chave2019),
              "3519 0511 2223 3300 0181 5500 1000 0001 2311 0293 8471");
    // A 45th digit is neither cut off nor refused; it forms a group of its own. With exactly 44
    // digits there is no trailing space.
    EXPECT_EQ(FormatarChaveAcesso(chave2019 + "9"),
              "3519 0511 2223 3300 0181 5500 1000 0001 2311 0293 8471 9");
    EXPECT_TRUE(ValidarChaveAcesso(chave2019));
    EXPECT_TRUE(ValidarChaveAcesso(chave2022));
    // A CPF issuer is zero-filled to 14.
    const std::string cpf = GerarChaveAcesso(35, DateTime::fromDate(2022, 3, 1), "123.456.789-09",
                                             920, 5, 1, 1000, 55);
    // The issuer starts at 6, after two digits of state and four of year and month.
    EXPECT_EQ(cpf.substr(6, 14), "00012345678909");
    EXPECT_TRUE(ValidarChaveAcesso(cpf));
}

TEST(GerarChaveAcesso, NumericCode)
{
    const DateTime data = DateTime::fromDate(2022, 3, 1);
    // The numeric code starts at 35, after 2 + 4 + 14 + 2 + 3 + 9 + 1 digits. A request of -5
    // gives eight zeros, whereas the 0 and -1 used in the loop below must lead to a permitted
    // code.
    EXPECT_EQ(GerarChaveAcesso(35, data, "11222333000181", 1, 123, 1, -5, 55).substr(35, 8),
              "00000000");
    // The code is drawn, so a single pass would prove little. Odd rounds ask with 0 and even ones
    // with -1, and the document number has eight digits so that a draw could equal it.
    for (int i = 0; i < 10000; ++i) {
        const int pedido = i % 2 ? 0 : -1;
        const std::string chave = GerarChaveAcesso(35, data, "11222333000181", 1, 12345678, 1,
                                                   pedido, 55);
        const int codigo = CodigoNumericoDaChave(chave);
        ASSERT_TRUE(CodigoNumericoPermitido(codigo, 12345678)) << codigo;
        ASSERT_TRUE(ValidarChaveAcesso(chave));
    }
    // A small number is never drawn as its own code.
    for (int i = 0; i < 1000; ++i) {
        const int codigo = GerarCodigoNumerico(7);
        ASSERT_NE(codigo, 7);
        ASSERT_GE(codigo, 0);
        ASSERT_LE(codigo, 99'999'998);
    }
}

TEST(Formatos, DocumentNumber)
{
    EXPECT_EQ(FormatarNumeroDocumentoFiscal("1234"), "000.001.234");
    EXPECT_EQ(FormatarNumeroDocumentoFiscal(" 123456789 "), "123.456.789");
    // A number longer than nine digits keeps its first nine; the final 0 is dropped.
    EXPECT_EQ(FormatarNumeroDocumentoFiscal("1234567890"), "123.456.789");
}

// Adding 100 before the second remainder keeps negative input in range: -1 gives 99, where a plain
// remainder would print a minus sign.
std::string doisDigitos(int v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02d", ((v % 100) + 100) % 100);
    return b;
}

TEST(Validacoes, ForeignTradeNumbers)
{
    // A day given, not the clock's: the checks compare with its year.
    using namespace std::chrono;
    const year_month_day hoje = 2026y / December / 31;
    const int ano = 26;
    EXPECT_TRUE(ValidarNumeroRE("", hoje));
    EXPECT_TRUE(ValidarNumeroRE("000000000000", hoje));
    // Twelve digits: the year 26, then 1234567, then 001. The refusals below change one thing at a
    // time: the ending 000, the year 28, and a length of eleven.
    EXPECT_TRUE(ValidarNumeroRE(doisDigitos(ano) + "1234567001", hoje));
    EXPECT_TRUE(ValidarNumeroRE(doisDigitos(ano - 1) + "1234567999", hoje));
    EXPECT_FALSE(ValidarNumeroRE(doisDigitos(ano) + "1234567000", hoje));
    EXPECT_FALSE(ValidarNumeroRE(doisDigitos(ano + 2) + "1234567001", hoje));
    EXPECT_FALSE(ValidarNumeroRE("12345678901", hoje));

    const std::string base = doisDigitos(ano) + "345678";
    const std::string drawback = base + validators::Modulo11(base, 2, 9);
    EXPECT_TRUE(ValidarNumeroDrawback(drawback, hoje));
    // The year may also be written with four digits, 2026 instead of 26, and the next line shows
    // that a dot is ignored.
    EXPECT_TRUE(ValidarNumeroDrawback("20" + drawback, hoje));
    EXPECT_TRUE(ValidarNumeroDrawback(drawback.substr(0, 4) + "." + drawback.substr(4), hoje));
    std::string errado = drawback;
    // Index 8 is the check digit, after the eight digits of base. Wrapping 9 to 0 makes sure that
    // the altered character is still a digit and differs from the right one.
    errado[8] = errado[8] == '9' ? '0' : char(errado[8] + 1);
    EXPECT_FALSE(ValidarNumeroDrawback(errado, hoje));
    // The check digit is computed correctly for this number, so its refusal can come only from the
    // year 23.
    const std::string antigo = doisDigitos(ano - 3) + "345678";
    EXPECT_FALSE(ValidarNumeroDrawback(antigo + validators::Modulo11(antigo, 2, 9), hoje));

    std::string recopi = "201210150000000001";
    recopi += validators::Modulo11(recopi, 1, 18);
    // The second check digit covers 19 digits, the first check digit included, so the two lines
    // can't change places. The result has 20 digits.
    recopi += validators::Modulo11(recopi, 1, 19);
    EXPECT_TRUE(ValidarNumeroRECOPI(recopi));
    std::string recopiErrado = recopi;
    recopiErrado[19] = recopiErrado[19] == '9' ? '0' : char(recopiErrado[19] + 1);
    EXPECT_FALSE(ValidarNumeroRECOPI(recopiErrado));
    EXPECT_FALSE(ValidarNumeroRECOPI(recopi.substr(0, 19)));

    EXPECT_TRUE(ValidarNVE("AB1234"));
    EXPECT_TRUE(ValidarNVE("ab1234"));
    EXPECT_FALSE(ValidarNVE("A11234"));
    EXPECT_FALSE(ValidarNVE("AB12345"));
    EXPECT_FALSE(ValidarNVE("AB123"));
}

TEST(XmlTexto, SignatureReference)
{
    const std::string xml = "<NFe><infNFe versao=\"4.00\" Id=\"NFe123\"><ide/></infNFe></NFe>";
    EXPECT_EQ(ObterURIReferencia(xml, "infNFe"), "NFe123");
    EXPECT_EQ(ObterURIReferencia(xml), "NFe123");
    EXPECT_EQ(ObterURIReferencia(xml, "infNFe", "versao"), "4.00");
    EXPECT_EQ(ObterURIReferencia(xml, "infEvento"), "");
    // A missing attribute gives an empty string, whereas an attribute with a broken quote, as
    // below, throws.
    EXPECT_EQ(ObterURIReferencia("<a b=\"1\"/>"), "");
    try {
        ObterURIReferencia("<infNFe Id=\"NFe123></infNFe>", "infNFe");
        // Reached only if nothing was thrown. Without it, a call that returned normally would let
        // the test pass.
        ADD_FAILURE();
    } catch (const EFisDFeException &e) {
        EXPECT_STREQ(e.what(), "Não encontrei inicio do URI: aspas final");
    }
    try {
        ObterURIReferencia("<infNFe Id=NFe123></infNFe>", "infNFe");
        ADD_FAILURE();
    } catch (const EFisDFeException &e) {
        EXPECT_STREQ(e.what(), "Não encontrei inicio do URI: aspas inicial");
    }
}

TEST(XmlTexto, ElementGroup)
{
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string nfe = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"x\">"
                            "<ide/></infNFe></NFe>";
    const std::string proc = decl + "<nfeProc versao=\"4.00\">" + nfe + "<protNFe/></nfeProc>";
    // The XML declaration is put back in front of the extracted element, and what surrounds the
    // element is left out. In the next case the versao attribute of the opening tag isn't carried
    // over.
    EXPECT_EQ(ExtrairGrupoXML(proc, "NFe", "http://www.portalfiscal.inf.br/nfe"), decl + nfe);
    // Without its own namespace the element gets the one given; a prefix and the case of
    // the name do not matter.
    EXPECT_EQ(
        ExtrairGrupoXML("<a><ns:Evento versao=\"1\"><x/></ns:Evento></a>", "evento", "urn:e"),
        "<evento xmlns=\"urn:e\"><x/></evento>");
    EXPECT_EQ(ExtrairGrupoXML(decl + "<a><b/></a>", "NFe", "urn:x"), "");
}

TEST(XmlTexto, TechnicalResponsibleHash)
{
    EXPECT_EQ(CalcularHashCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", chave2019),
              "STOBkeQyF34+Uu0ZlOBleMRta8k=");
    EXPECT_EQ(CalcularHashCSRT("CSRTTESTE", chave2022), "LinHSmJJ4yFpRfQKxrV2OoGZb+U=");
    // Windows-1252 bytes: "é" is the one byte E9, not its two UTF-8 bytes.
    EXPECT_EQ(CalcularHashCSRT("é", ""), "FZnp+kHsaMgCMEkZAnhr7oifW8s=");
    // 28 characters are the Base64 form of 20 bytes: seven groups of four, the last with one "=".
    EXPECT_EQ(CalcularHashCSRT("", "").size(), 28u);
}

TEST(Municipios, LookUpsOverTheCacheFile)
{
    const char *tmp = std::getenv("KARDOMIR_TEST_TMP");
    const std::filesystem::path pasta = std::filesystem::path(tmp ? tmp : "/tmp")
                                        / "nfe_model_xml_ibge";
    std::filesystem::create_directories(pasta);
    {
        // The inner block closes the stream, so the rows are on disk before the first lookup reads
        // them. Truncating removes what an earlier run left.
        std::ofstream f(pasta / "FisIBGE.txt", std::ios::binary | std::ios::trunc);
        f << "3550308;SP;São Paulo\n"
             "4125506;PR;São José dos Pinhais\n"
             "3549904;SP;São José dos Campos\n"
             "2927408;BA;Salvador\n"
             "bad line\n"
             "5300108;DF;Brasília\n";
    }
    const std::string p = pasta.string();
    EXPECT_EQ(ObterNomeMunicipio("SP", 3550308, p), "São Paulo");
    EXPECT_EQ(ObterNomeMunicipio("XX", 2927408, p), "Salvador"); // the UF is not used
    EXPECT_EQ(ObterNomeMunicipio("SP", 1, p), "");
    EXPECT_EQ(ObterCodigoMunicipio("SAO PAULO", "SP", p), 3550308);
    // Brasília stands after "bad line" in the file, so a malformed row must be skipped without
    // ending the load. Case, accents and outer spaces don't count in the search.
    EXPECT_EQ(ObterCodigoMunicipio("  brasilia ", "df", p), 5300108);
    // The beginning of a name is enough, and the state decides between matches: the PR row comes
    // first in the file, yet SP gives 3549904.
    EXPECT_EQ(ObterCodigoMunicipio("São José dos", "SP", p), 3549904);
    EXPECT_EQ(ObterCodigoMunicipio("São José dos", "PR", p), 4125506);
    EXPECT_EQ(ObterCodigoMunicipio("Salvador", "SP", p), 0);
    // Although partial names match, an empty name must not pick up the first row.
    EXPECT_EQ(ObterCodigoMunicipio("", "", p), 0);
    EXPECT_EQ(InstanciaIBGE(p).CacheArquivo(), (pasta / "FisIBGE.txt").string());
    // Another folder without the file finds nothing.
    EXPECT_EQ(ObterNomeMunicipio("SP", 3550308, (pasta / "vazia").string()), "");
}

// The file the program ships in its folder, made from the public list of municipalities.
TEST(Municipios, LookUpsOverTheProgramFoldersFile)
{
    ASSERT_EQ(std::system(KARDOMIR_SOURCE_DIR "/scripts/fisibge --check"), 0);
    const char *antes = std::getenv("KARDOMIR_HOME");
    // The value is copied because setenv() may invalidate the pointer that getenv() returned.
    const std::string guardado = antes ? antes : "";
    setenv("KARDOMIR_HOME", KARDOMIR_SOURCE_DIR "/runtime", 1);
    struct Caso
    {
        int codigo;
        const char *uf, *nome, *procurado;
    };
    const Caso casos[] = {
        {3550308, "SP", "São Paulo", "SAO PAULO"},
        {5300108, "DF", "Brasília", "brasilia"},
        {1100015, "RO", "Alta Floresta D'Oeste", "Alta Floresta D'Oeste"},
        {2927408, "BA", "Salvador", "Salvador"},
        {3530607, "SP", "Mogi das Cruzes", "MOGI DAS CRUZES"},
        // One of the codes the check-digit rule does not give.
        {2201919, "PI", "Bom Princípio do Piauí", "Bom Principio do Piaui"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The empty folder argument makes the lookup use KARDOMIR_HOME. These checks are EXPECT
        // and not ASSERT, since a fatal failure would leave the test before the variable is
        // restored.
        EXPECT_EQ(ObterNomeMunicipio(c.uf, c.codigo, ""), c.nome);
        EXPECT_EQ(ObterCodigoMunicipio(c.procurado, c.uf, ""), c.codigo);
    }
    EXPECT_EQ(ObterCodigoMunicipio("Salvador", "SP", ""), 0);
    EXPECT_EQ(InstanciaIBGE("").CacheArquivo(), KARDOMIR_SOURCE_DIR "/runtime/FisIBGE.txt");
    // Tests the pointer and not guardado, because a variable that was unset and one that was set
    // but empty both leave guardado empty.
    if (antes)
        setenv("KARDOMIR_HOME", guardado.c_str(), 1);
    else
        unsetenv("KARDOMIR_HOME");
}

} // namespace
} // namespace kd::nfe::xml
