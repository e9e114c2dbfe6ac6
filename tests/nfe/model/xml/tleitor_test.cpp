/*
 * Exercises a reader that finds fields by searching the XML text, so even fragments with unclosed
 * tags can be read. Arquivo holds the whole text; rExtrai cuts a group out of it, or out of the
 * level above, and leaves it in Grupo, where rCampo and rAtributo then look. A deeper level
 * therefore needs the one above it extracted first. The field type passed to rCampo decides how
 * the content is converted, and whether bad content becomes zero or raises.
 */
#include "nfe/model/xml/tleitor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/error/error.h"

namespace kd::nfe::xml {
namespace {

using T = TnfeTipoCampo;

TLeitor leitorDe(const std::string &grupo)
{
    // Filling Grupo directly lets a test call rCampo or rAtributo without an rExtrai first.
    TLeitor l;
    l.Arquivo = grupo;
    l.Grupo = grupo;
    return l;
}

TEST(TLeitorTest, FieldsAreFoundByTagWhateverTheirCaseAndAttributes)
{
    struct Caso
    {
        const char *nome;
        std::string grupo;
        T tipo;
        const char *tag;
        std::string esperado;
    };
    // tcStr trims and decodes entities a single time, while tcEsp trims but leaves them as
    // written. The first match in the text wins even inside a subgroup, so vBC gives 1.00 and not
    // 2.00. An end tag standing before the start tag makes the field read as empty.
    const Caso casos[] = {
        {"plain", "<a><xNome>ABC</xNome></a>", T::tcStr, "xNome", "ABC"},
        {"capitals", "<A><XNOME>ABC</XNOME></A>", T::tcStr, "xNome", "ABC"},
        {"attributes", "<a><xNome lang=\"pt\">ABC</xNome></a>", T::tcStr, "xNome", "ABC"},
        {"empty element", "<a><xNome/><b>1</b></a>", T::tcStr, "xNome", ""},
        {"absent", "<a><b>1</b></a>", T::tcStr, "xNome", ""},
        {"decoded", "<a><x> A &amp; B </x></a>", T::tcStr, "x", "A & B"},
        {"raw", "<a><x> A &amp; B </x></a>", T::tcEsp, "x", "A &amp; B"},
        {"decoded once", "<a><x>&amp;lt;</x></a>", T::tcStr, "x", "&lt;"},
        {"cdata", "<a><x><![CDATA[a&b<c]]></x></a>", T::tcStr, "x", "a&b<c"},
        {"nested first", "<ICMS><sub><vBC>1.00</vBC></sub><vBC>2.00</vBC></ICMS>", T::tcStr, "vBC",
         "1.00"},
        {"integer text of absent", "<a/>", T::tcInt, "n", "0"},
        {"not a longer tag it begins", "<a><vBCST>9</vBCST><vBC>1</vBC></a>", T::tcStr, "vBC",
         "1"},
        {"a stray angle before it", "<a>1 < 2<x>ok</x></a>", T::tcStr, "x", "ok"},
        {"an end tag before it", "<a></x><x>ok</x></a>", T::tcStr, "x", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(leitorDe(c.grupo).rCampo(c.tipo, c.tag).AsString(), c.esperado);
    }
}

// A whole file read as the group (the signature's fields) is searched as text, a small group
// through its marks: both find the same fields.
TEST(TLeitorTest, ALargeGroupFindsItsFieldsAsASmallOneDoes)
{
    // The filler makes the second round the large group; the first round has none and stays small.
    const std::string enchimento = "<det><prod><xProd>" + std::string(20000, 'x')
                                   + "</xProd></prod></det>";
    for (const std::string &recheio : {std::string(), enchimento}) {
        SCOPED_TRACE(recheio.size());
        TLeitor l = leitorDe("<NFe>" + recheio
                             + "<Signature><DigestValue>abc=</DigestValue><vBCST>9</vBCST>"
                               "<vBC>1</vBC></Signature></NFe>");
        EXPECT_EQ(l.rCampo(T::tcStr, "DigestValue").AsString(), "abc=");
        // The lower-case name must pass over vBCST, which begins with the same letters, and stop
        // at vBC.
        EXPECT_EQ(l.rCampo(T::tcStr, "vbc").AsString(), "1");
        EXPECT_EQ(l.rCampo(T::tcStr, "SignatureValue").AsString(), "");
        // Grupo is a plain public string that callers change in place, so nothing remembered about
        // its earlier text may be used for the next field.
        l.Grupo += " ";
        EXPECT_EQ(l.rCampo(T::tcStr, "vBCST").AsString(), "9"); // the changed group is read
    }
}

TEST(TLeitorTest, NumbersKeepTheirDigitsAndEitherSeparator)
{
    struct Caso
    {
        const char *conteudo;
        T tipo;
        std::int64_t inteiro;
        const char *decimal;
    };
    // Integers keep just their digits: "-5" loses its sign and "1.234" becomes 1234. Eleven nines
    // do not fit 32 bits and give 0 as tcInt, but are whole as tcInt64. In decimals the last
    // separator is the decimal one, so "1.234,56" and "1,234.56" agree, and halves round away from
    // zero: -2.00005 gives -2.0001.
    const Caso casos[] = {
        {"-5", T::tcInt, 5, nullptr},
        {"1.234", T::tcInt, 1234, nullptr},
        {"abc", T::tcInt, 0, nullptr},
        {"99999999999", T::tcInt, 0, nullptr},
        {"99999999999", T::tcInt64, 99999999999LL, nullptr},
        {"10.50", T::tcDe2, 0, "10.5000"},
        {"10,50", T::tcDe2, 0, "10.5000"},
        {"1.234,56", T::tcDe2, 0, "1234.5600"},
        {"1,234.56", T::tcDe2, 0, "1234.5600"},
        {"", T::tcDe2, 0, "0.0000"},
        {"abc", T::tcDe2, 0, "0.0000"},
        // Four decimals rounded, never cut.
        {"1.23456", T::tcDe10, 0, "1.2346"},
        {"0.29995", T::tcDe10, 0, "0.3000"},
        {"-2.00005", T::tcDe10, 0, "-2.0001"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.conteudo);
        const auto valor
            = leitorDe(std::string("<a><v>") + c.conteudo + "</v></a>").rCampo(c.tipo, "v");
        // A null decimal marks the rows compared as integers.
        if (c.decimal)
            EXPECT_EQ(valor.AsDecimal().toString(4), c.decimal);
        else
            EXPECT_EQ(valor.AsInt64(), c.inteiro);
    }
    // A 64-bit integer too large for four decimals is held at the limit.
    EXPECT_GT(leitorDe("<a><v>201905011000000300</v></a>").rCampo(T::tcInt64, "v").AsDecimal(),
              Decimal4(900'000'000'000'000LL));
    EXPECT_EQ(leitorDe("<a><v>1e300</v></a>").rCampo(T::tcDe2, "v").AsInt64(), 0);

    TLeitor inteiros = leitorDe("<a><v>12345</v></a>");
    // With this flag the digits carry no separator and the type supplies the places: 12345 is
    // 123.45 as tcDe2 and 1.2345 as tcDe4.
    inteiros.FloatIsIntString = true;
    EXPECT_EQ(inteiros.rCampo(T::tcDe2, "v").AsDecimal().toString(2), "123.45");
    EXPECT_EQ(inteiros.rCampo(T::tcDe4, "v").AsDecimal().toString(4), "1.2345");
    TLeitor letras = leitorDe("<a><v>12a</v></a>");
    letras.FloatIsIntString = true;
    // Without the flag unreadable decimals become zero; with it a letter among the digits raises.
    EXPECT_THROW(letras.rCampo(T::tcDe2, "v"), kd::Error);
}

TEST(TLeitorTest, DatesAndTimesReadAsWrittenOrRaise)
{
    const DateTime maio = DateTime::fromDateTime(2019, 5, 10, 14, 30, 0);
    struct Caso
    {
        const char *conteudo;
        T tipo;
        DateTime esperado;
    };
    // The written offset is ignored: 14:30 stays 14:30 under -03:00 and under -02:00. Empty
    // content gives a null date and no error. A time alone is counted in milliseconds, 52,200
    // seconds for 14:30.
    const Caso casos[] = {
        {"2019-05-10T14:30:00-03:00", T::tcDatHor, maio},
        {"2019-05-10T14:30:00-02:00", T::tcDatHor, maio},
        {"2019-05-10T14:30:00", T::tcDatHor, maio},
        {"10/05/2019 14:30:00", T::tcDatHor, maio},
        {"2019-05-10T14:30", T::tcDatHor, maio},
        {"2019-05-10", T::tcDat, DateTime::fromDate(2019, 5, 10)},
        {"", T::tcDat, DateTime()},
        {"", T::tcDatHor, DateTime()},
        {"14:30:00", T::tcHor, DateTime::fromMSecs((14 * 3600 + 30 * 60) * 1000LL)},
        {"20190510", T::tcDatCFe, DateTime::fromDate(2019, 5, 10)},
        {"10/05/2019", T::tcDatVcto, DateTime::fromDate(2019, 5, 10)},
        {"20190510143000", T::tcDatHorCFe, maio},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.conteudo);
        EXPECT_EQ(leitorDe(std::string("<a><d>") + c.conteudo + "</d></a>")
                      .rCampo(c.tipo, "d")
                      .AsDateTime(),
                  c.esperado);
    }
    // tcDatHor needs a time part, so a date that tcDat would accept raises here.
    for (const char *ruim : {"2019-05-10", "2019-05-xxT10:00:00", "2019-13-01T10:00:00"}) {
        SCOPED_TRACE(ruim);
        EXPECT_THROW(leitorDe(std::string("<a><d>") + ruim + "</d></a>").rCampo(T::tcDatHor, "d"),
                     kd::Error);
    }
    // The shape is right but the day does not exist, so the calendar is checked too.
    EXPECT_THROW(leitorDe("<a><d>2019-02-30</d></a>").rCampo(T::tcDat, "d"), kd::Error);
}

TEST(TLeitorTest, UnreadableTypesRaiseWithTheTagAndContent)
{
    // These types raise whatever the content, here a plain "1". The message gives the tag in
    // capitals.
    for (T tipo : {T::tcBoolStr, T::tcStrOrig, T::tcNumStr}) {
        try {
            leitorDe("<a><indX>1</indX></a>").rCampo(tipo, "indX");
            ADD_FAILURE() << "no error";
        } catch (const kd::Error &e) {
            EXPECT_STREQ(e.what(), "Tag <INDX> com conteúdo inválido. 1");
        }
    }
}

TEST(TLeitorTest, StopTagBoundsWhereTheFieldMayStart)
{
    TLeitor l = leitorDe("<a><CNPJ>1</CNPJ><dest><CPF>2</CPF></dest></a>");
    // The search ends where dest begins, so the CPF inside it is not found while the CNPJ before
    // it is.
    EXPECT_EQ(l.rCampo(T::tcStr, "CPF", "dest").AsString(), "");
    EXPECT_EQ(l.rCampo(T::tcStr, "CNPJ", "dest").AsString(), "1");
    EXPECT_EQ(l.rCampoCNPJCPF(), "1");
    // An empty CNPJ counts as none, and the CPF is read instead.
    EXPECT_EQ(leitorDe("<a><CNPJ/><CPF>123</CPF></a>").rCampoCNPJCPF(), "123");
}

TEST(TLeitorTest, ExtractionCutsTheItemthGroupOfTheLevelAbove)
{
    TLeitor l;
    l.Arquivo = "<r><a><b>1</b></a><a><b>2</b></a></r>";
    EXPECT_EQ(l.rExtrai(1, "a", "", 2), "<a><b>2</b></a>");
    // rExtrai left the second group in Grupo, so the field comes from it and not from the first b
    // of the text.
    EXPECT_EQ(l.rCampo(T::tcInt, "b").AsInteger(), 2);

    l.Arquivo = "<NFe><infNFe><det nItem=\"1\"><x>1</x></det><det nItem=\"2\"><x>2</x></det>"
                "</infNFe></NFe>";
    // Level 2 is searched inside the text kept for level 1, so nothing below means anything if
    // this extraction fails.
    ASSERT_FALSE(l.rExtrai(1, "infNFe").empty());
    const std::string segundo = l.rExtrai(2, "det", "", 2);
    EXPECT_EQ(segundo, "<det nItem=\"2\"><x>2</x></det>");
    EXPECT_EQ(l.rExtrai(2, "det", "", 3), "");
    // A miss clears Grupo but leaves FNivel[2] with the last group found, so a loop over items
    // must test the returned text.
    EXPECT_EQ(l.Grupo, "");
    EXPECT_EQ(l.FNivel[2], segundo);

    // A namespace declaration is a start tag with a blank; a prefixed one is not found.
    l.Arquivo = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><a>1</a></NFe>";
    EXPECT_FALSE(l.rExtrai(1, "NFe").empty());
    l.Arquivo = "<n:NFe xmlns:n=\"x\"><n:ide>1</n:ide></n:NFe>";
    EXPECT_EQ(l.rExtrai(1, "ide"), "");
    EXPECT_THROW(l.rExtrai(11, "ide"), std::out_of_range);
}

TEST(TLeitorTest, AttributesRestartAtTheirTagText)
{
    TLeitor l = leitorDe("<nfeProc versao=\"4.00\"><NFe><infNFe versao=\"3.10\" Id='NFe12'>");
    // The tag text moves the start of the search to infNFe. Without it the next call starts from
    // the beginning again and finds the 4.00 of nfeProc.
    EXPECT_EQ(l.rAtributo("versao=", "infNFe"), "3.10");
    EXPECT_EQ(l.rAtributo("versao"), "4.00");
    EXPECT_EQ(l.rAtributo("Id=", "infNFe"), "NFe12");
    EXPECT_EQ(leitorDe("<a Id=\"\">").rAtributo("Id"), "");
    EXPECT_EQ(leitorDe("<a Id = \"x\">").rAtributo("Id"), "x");
    EXPECT_EQ(leitorDe("<a xCampo=\"A &amp; B\">").rAtributo("xCampo"), "A & B");
    EXPECT_EQ(leitorDe("<a>").rAtributo("Id"), "");
    EXPECT_EQ(leitorDe("<a Id=\"x\">").rAtributo(" "), "");
}

TEST(TLeitorTest, PositionsAndTheGroupStack)
{
    // Positions count from 1: "ab" stands at 1, 4 and 7. Zero means not found.
    EXPECT_EQ(TLeitor::PosLast("ab", "abcabcab"), 7);
    EXPECT_EQ(TLeitor::PosLast("x", "abc"), 0);

    TLeitor l;
    l.Arquivo = "todo";
    // With nothing stored, restoring falls back to the whole of Arquivo.
    l.GroupRestore();
    EXPECT_EQ(l.Grupo, "todo");
    l.Grupo = "um";
    l.GroupStore();
    l.Grupo = "dois";
    // False leaves the entry on the stack, which is why the next restore gets "um" again; true
    // removes it.
    l.GroupRestore(false);
    EXPECT_EQ(l.Grupo, "um");
    l.Grupo = "tres";
    l.GroupRestore(true);
    EXPECT_EQ(l.Grupo, "um");
    EXPECT_TRUE(l.FGroup.empty());
}

TEST(TLeitorTest, FilesAreDecodedByTheirMarkOrAsWindows1252)
{
    static const char Utf16[] = "\xFF\xFE<\0a\0>\0A\0\xE7\0\xE3\0o\0<\0/\0a\0>\0\n\0<\0b\0/\0>\0";
    const char *tmp = std::getenv("KARDOMIR_TEST_TMP");
    const auto pasta = (tmp && *tmp ? std::filesystem::path(tmp)
                                    : std::filesystem::path(KARDOMIR_BINARY_DIR) / "test-tmp")
                       / "tleitor";
    std::filesystem::create_directories(pasta);
    struct Caso
    {
        const char *nome;
        std::string bytes;
    };
    const Caso casos[] = {
        {"utf8.xml", "\xEF\xBB\xBF<a>Ação</a>\n<b/>"},
        {"ansi.xml", "<a>A\xE7\xE3o</a>\r\n<b/>\r\n"},
        {"utf8-sem-marca.xml", "<a>Ação</a>\r<b/>"},
        {"utf16.xml", std::string(Utf16, sizeof Utf16 - 1)},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Binary mode keeps the line ends as given, and the temporary stream closes at the end of
        // the statement, so the bytes are on disk before the load.
        std::ofstream(pasta / c.nome, std::ios::binary) << c.bytes;
        TLeitor l;
        EXPECT_TRUE(l.CarregarArquivo((pasta / c.nome).string()));
        // LF, CRLF and a lone CR all come out as CRLF, and a last line without an end gains one.
        EXPECT_EQ(l.Arquivo, "<a>Ação</a>\r\n<b/>\r\n");
    }
    TLeitor l;
    EXPECT_THROW(l.CarregarArquivo((pasta / "ausente.xml").string()), kd::Error);
    std::istringstream fluxo("<a>1</a>");
    EXPECT_TRUE(l.CarregarArquivo(fluxo));
    // The stream overload leaves the text as it is, with no line end added.
    EXPECT_EQ(l.Arquivo, "<a>1</a>");
}

} // namespace
} // namespace kd::nfe::xml
