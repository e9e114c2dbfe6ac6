/*
 * Exercises the XML generator through its text output and its list of alerts. Groups are opened
 * and closed with wGrupo, fields are written between them, and problems are recorded as alerts,
 * mostly with the field still written. The generator gathers XML, alerts, the current tag path and
 * a parallel TXT record in public members, so table tests create a fresh one per case while others
 * clear or reuse it on purpose. The order of calls matters: a group must be closed by its name to
 * restore path and indentation.
 */
#include "nfe/model/xml/tgerador.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kd::nfe::xml {
namespace {

using T = TnfeTipoCampo;

// One call of wCampo and the XML it should give. An ocorrencias of 0 makes the field optional, 1
// required; min and max bound the length of the text.
struct CasoCampo
{
    const char *nome;
    T tipo;
    int min;
    int max;
    int ocorrencias;
    TGeradorValor valor;
    std::string xml;
};

// Uses a new generator per call, so neither text nor alerts carry over. The alerts are not
// returned, which means a case here can pass with an alert raised.
std::string escrever(const CasoCampo &c, bool suprimir = false)
{
    TGerador g;
    g.Opcoes.SuprimirDecimais = suprimir;
    g.wCampo(c.tipo, "X01", "v", c.min, c.max, c.ocorrencias, c.valor, "Valor");
    return g.ArquivoFormatoXML;
}

TEST(TGerador, FieldTypes)
{
    const DateTime momento = DateTime::fromDateTime(2019, 2, 17, 8, 5, 9);
    // 2.675 is stored in binary slightly below the half, so 2.68 shows that rounding works on the
    // shortest decimal text and not on the stored value. Halves go away from zero: 12350 units of
    // a ten-thousandth, negative, are -1.2350 and become -1.24. Unreadable numbers, and integers
    // beyond 32 bits in tcInt, turn into 0. An optional time of midnight counts as empty and is
    // left out.
    const CasoCampo casos[] = {
        {"de2 rounds half up", T::tcDe2, 1, 15, 1, 0.125, "<v>0.13</v>"},
        {"de2 from shortest text", T::tcDe2, 1, 15, 1, 2.675, "<v>2.68</v>"},
        {"de2 negative half", T::tcDe2, 1, 15, 1, -2.675, "<v>-2.68</v>"},
        {"de2 pads decimals", T::tcDe2, 1, 15, 1, 1234.5, "<v>1234.50</v>"},
        {"de2 carries", T::tcDe2, 1, 15, 1, 9.995, "<v>10.00</v>"},
        {"de10", T::tcDe10, 1, 25, 1, 12.5, "<v>12.5000000000</v>"},
        {"de4 fixed point", T::tcDe4, 1, 15, 1, Decimal4::fromUnits(12345), "<v>1.2345</v>"},
        {"de2 fixed point half", T::tcDe2, 1, 15, 1, Decimal4::fromUnits(-12350), "<v>-1.24</v>"},
        {"de10 fixed point", T::tcDe10, 1, 25, 1, Decimal4::fromUnits(5), "<v>0.0005000000</v>"},
        {"de5", T::tcDe5, 1, 25, 1, 1.000005, "<v>1.00001</v>"},
        {"de7", T::tcDe7, 1, 25, 1, 0.5, "<v>0.5000000</v>"},
        {"de2 from text", T::tcDe2, 1, 15, 1, "3.14159", "<v>3.14</v>"},
        {"de2 not a number", T::tcDe2, 1, 15, 1, "abc", "<v>0.00</v>"},
        {"de2 optional zero", T::tcDe2, 1, 15, 0, 0.0, ""},
        {"de2 required zero", T::tcDe2, 1, 15, 1, 0.0, "<v>0.00</v>"},
        {"int optional zero", T::tcInt, 1, 8, 0, 0, ""},
        {"int required zero filled", T::tcInt, 2, 8, 1, 0, "<v>00</v>"},
        {"int CEP", T::tcInt, 8, 8, 1, 1234567, "<v>01234567</v>"},
        {"int from text", T::tcInt, 1, 8, 1, " 42 ", "<v>42</v>"},
        {"int not a number", T::tcInt, 1, 8, 1, "4x", "<v>0</v>"},
        {"int beyond 32 bits", T::tcInt, 1, 20, 1, 5'000'000'000LL, "<v>0</v>"},
        {"int64", T::tcInt64, 1, 20, 1, 5'000'000'000LL, "<v>5000000000</v>"},
        {"str trimmed", T::tcStr, 1, 60, 1, "  a  b ", "<v>a b</v>"},
        {"str filtered", T::tcStr, 1, 60, 1, "Ação & <b>", "<v>Acao &amp; &lt;b&gt;</v>"},
        {"str optional empty", T::tcStr, 1, 60, 0, "", ""},
        {"numstr zero filled", T::tcNumStr, 3, 3, 1, "7", "<v>007</v>"},
        {"dat", T::tcDat, 10, 10, 1, momento, "<v>2019-02-17</v>"},
        {"dat optional zero", T::tcDat, 10, 10, 0, DateTime(), ""},
        {"datCFe", T::tcDatCFe, 8, 8, 1, momento, "<v>20190217</v>"},
        {"datVcto", T::tcDatVcto, 10, 10, 1, momento, "<v>17/02/2019</v>"},
        {"datHor", T::tcDatHor, 19, 19, 1, momento, "<v>2019-02-17T08:05:09</v>"},
        {"datHorCFe", T::tcDatHorCFe, 14, 14, 1, momento, "<v>20190217080509</v>"},
        {"hor", T::tcHor, 8, 8, 1, momento, "<v>08:05:09</v>"},
        {"horCFe", T::tcHorCFe, 6, 6, 1, momento, "<v>080509</v>"},
        {"hor midnight optional", T::tcHor, 8, 8, 0, DateTime::fromDate(2019, 1, 1), ""},
        {"bool", T::tcBoolStr, 4, 5, 1, false, "<v>false</v>"},
        {"esp", T::tcEsp, 14, 14, 1, "11222333000181", "<v>11222333000181</v>"},
    };
    for (const CasoCampo &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(escrever(c), c.xml);
    }
}

TEST(TGerador, SuppressedDecimals)
{
    EXPECT_EQ(escrever({"", T::tcDe2, 1, 15, 1, 5.0, ""}, true), "<v>5</v>");
    // Suppression drops the decimals when they are all zero; 5.5 keeps both places and does not
    // shrink to 5.5.
    EXPECT_EQ(escrever({"", T::tcDe2, 1, 15, 1, 5.5, ""}, true), "<v>5.50</v>");
    EXPECT_EQ(escrever({"", T::tcDe4, 1, 15, 1, Decimal4(12), ""}, true), "<v>12</v>");
    EXPECT_EQ(escrever({"", T::tcDe2, 1, 15, 1, 5, ""}, true), "<v>5</v>");
}

TEST(TGerador, SizesAndAlerts)
{
    TGerador g;
    g.wGrupo("dest", "E01");
    // Minimum 1 and no value: the empty tag is written and an alert raised. The next field has
    // minimum 0, so its empty tag raises none.
    g.wCampo(T::tcStr, "E04", "xNome", 1, 60, 1, "", "Razão Social ou Nome");
    g.wCampo(T::tcStr, "I02", "cEAN", 0, 14, 1, "", "GTIN");
    // One character over the limit of 60. The text is reported but written uncut.
    const std::string longo(61, 'x');
    g.wCampo(T::tcStr, "E05", "xFant", 1, 60, 1, longo, "Nome fantasia");
    g.wCampo(T::tcStr, "E06", "IE", 2, 14, 1, "1", "IE");
    // 15 digits of a tcDe2 of max 15 are 16 characters with the point: accepted.
    g.wCampo(T::tcDe2, "W16", "vNF", 1, 15, 1, 1234567890123.45, "Total");
    // Fourteen digits, the point and two decimals are 17 characters, one more than accepted. The
    // alert quotes the value as given, 12345678901234.5, while the tag carries the padded form.
    g.wCampo(T::tcDe2, "W17", "vOutro", 1, 15, 1, 12345678901234.5, "Outro");
    // An empty tcEsp field is reported even though it is optional, yet no tag is written.
    g.wCampo(T::tcEsp, "C02", "CNPJ", 14, 14, 0, "", "CNPJ");
    // A negative count skips the field altogether, with neither tag nor alert.
    g.wCampo(T::tcStr, "Z01", "nada", 1, 60, -1, "", "skipped");
    g.wGrupo("/dest");

    EXPECT_EQ(g.ArquivoFormatoXML, "<dest><xNome/><cEAN/><xFant>" + longo
                                       + "</xFant><IE>1</IE><vNF>1234567890123.45</vNF>"
                                         "<vOutro>12345678901234.50</vOutro></dest>");
    const std::vector<std::string> esperado = {
        "TAG:<dest> ID:E04/xNome(Razão Social ou Nome) - Nenhum valor informado.",
        "TAG:<dest> ID:E05/xFant(Nome fantasia) - Tamanho maior que o máximo permitido [" + longo
            + "].",
        "TAG:<dest> ID:E06/IE(IE) - Tamanho menor que o mínimo permitido [1].",
        "TAG:<dest> ID:W17/vOutro(Outro) - Tamanho maior que o máximo permitido "
        "[12345678901234.5].",
        "TAG:<dest> ID:C02/CNPJ(CNPJ) - Conteúdo inválido.",
    };
    // Compares the whole list, so the order of the calls and the absence of further alerts are
    // checked too.
    EXPECT_EQ(g.ListaDeAlertas, esperado);
    EXPECT_EQ(g.TagNivel, "");

    // A message of blanks adds nothing, so the list keeps its size.
    g.wAlerta("X", "t", "d", "   ");
    EXPECT_EQ(g.ListaDeAlertas.size(), esperado.size());
    // The description is trimmed on insertion, and the last place stays empty because all groups
    // are closed by now.
    g.Opcoes.FormatoAlerta = "%ID%|%TAG%|%MSG%|%DESCRICAO%|%TAGNIVEL%";
    g.wAlerta("X", "t", "  d ", "m");
    EXPECT_EQ(g.ListaDeAlertas.back(), "X|t|m|d|");
}

TEST(TGerador, EmptyRequiredLongForm)
{
    TGerador g;
    g.Opcoes.TagVaziaNoFormatoResumido = false;
    // Attributes are given with and without blanks around them in the two calls; both end up one
    // blank after the tag name.
    g.wCampo(T::tcStr, "A", "x", 0, 10, 1, "", "", true, "a=\"1\"");
    EXPECT_EQ(g.ArquivoFormatoXML, "<x a=\"1\"></x>");
    // Fields are appended to this text, so it has to be emptied before each new comparison.
    g.ArquivoFormatoXML.clear();
    g.wCampo(T::tcStr, "A", "x", 0, 10, 1, "v", "", true, " a=\"1\" ");
    EXPECT_EQ(g.ArquivoFormatoXML, "<x a=\"1\">v</x>");
    g.ArquivoFormatoXML.clear();
    g.Opcoes.SomenteValidar = true;
    g.wCampo(T::tcStr, "A", "x", 1, 10, 1, "", "Texto");
    EXPECT_EQ(g.ArquivoFormatoXML, "");
    // With validation alone the alert still arrives while no XML is written. It is the first in
    // the list because the earlier fields had a minimum of 0.
    EXPECT_EQ(g.ListaDeAlertas.size(), 1u);
}

TEST(TGerador, TagLevelAndIndentation)
{
    TGerador g;
    g.Opcoes.IdentarXML = true;
    // Tags listed here are written as usual but left out of the path shown in alerts, which
    // therefore starts at det.
    g.IgnorarTagNivel = "|NFe xmlns|infNFe|";
    g.wGrupo("NFe xmlns=\"urn:nfe\"", "A01");
    g.wGrupo("infNFe versao=\"4.00\"", "A02");
    g.wGrupo("det nItem=\"1\"", "H01");
    g.wGrupo("prod", "I01");
    g.wCampo(T::tcStr, "I04", "xProd", 1, 120, 1, "", "Descrição");
    g.wGrupo("/prod");
    g.wGrupo("/det");
    g.wGrupo("/infNFe");
    // A closing call names the tag without its attributes. Each one takes back a level, so path
    // and indentation must be empty and 0 at the end.
    g.wGrupo("/NFe");
    EXPECT_EQ(g.ListaDeAlertas.front(),
              "TAG:<det nItem=\"1\"><prod> ID:I04/xProd(Descrição) - Nenhum valor informado.");
    EXPECT_EQ(g.TagNivel, "");
    EXPECT_EQ(g.Opcoes.NivelIdentacao, 0);
    EXPECT_EQ(g.ArquivoFormatoXML, "<NFe xmlns=\"urn:nfe\">\r\n"
                                   "   <infNFe versao=\"4.00\">\r\n"
                                   "      <det nItem=\"1\">\r\n"
                                   "         <prod>\r\n"
                                   "            <xProd/>\r\n"
                                   "         </prod>\r\n"
                                   "      </det>\r\n"
                                   "   </infNFe>\r\n"
                                   "</NFe>\r\n");

    TGerador p;
    // The prefix goes on opening and closing tags alike, while callers keep passing bare names;
    // the path must still come back empty.
    p.Prefixo = "ns:";
    p.wGrupo("a", "A");
    p.wCampo(T::tcStr, "B", "b", 0, 5, 1, "1");
    p.wGrupo("/a");
    EXPECT_EQ(p.ArquivoFormatoXML, "<ns:a><ns:b>1</ns:b></ns:a>");
    EXPECT_EQ(p.TagNivel, "");
}

TEST(TGerador, CNPJorCPF)
{
    struct Caso
    {
        const char *nome;
        std::string valor;
        bool obrigatorio;
        bool zeros;
        std::string xml;
        std::vector<std::string> alertas;
    };
    // The number of digits picks the tag: 8 digits are filled to 11 and become a CPF, 13 or 15 a
    // CNPJ. Filling does not make a number valid, so 00045678909 is written with an alert. Without
    // filling, 13 digits earn a second alert naming both tags. An empty required value becomes
    // fourteen zeros under CNPJ.
    const Caso casos[] = {
        {"CPF with punctuation", "123.456.789-09", true, true, "<CPF>12345678909</CPF>", {}},
        {"CNPJ", "11.222.333/0001-81", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
        {"empty required",
         "",
         true,
         true,
         "<CNPJ>00000000000000</CNPJ>",
         {"A02/CNPJ - Conteúdo inválido"}},
        {"empty optional", "", false, true, "", {}},
        {"short CPF filled",
         "45678909",
         true,
         true,
         "<CPF>00045678909</CPF>",
         {"A03/CPF - Conteúdo inválido"}},
        {"13 digits unfilled",
         "1122233300018",
         true,
         false,
         "<CNPJ>1122233300018</CNPJ>",
         {"A02/CNPJ - Conteúdo inválido", "A02-A03/CNPJ-CPF - Conteúdo inválido"}},
        {"15 digits cut", "112223330001819", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TGerador g;
        g.Opcoes.FormatoAlerta = "%ID%/%TAG% - %MSG%";
        g.wCampoCNPJCPF("A02", "A03", c.valor, c.obrigatorio, c.zeros);
        EXPECT_EQ(g.ArquivoFormatoXML, c.xml);
        EXPECT_EQ(g.ListaDeAlertas, c.alertas);
    }

    TGerador g;
    g.Opcoes.FormatoAlerta = "%ID%/%TAG% - %MSG%";
    g.wCampoCNPJ("C02", "11.222.333/0001-81", 1058, true);
    g.wCampoCPF("C02a", "123.456.789-09", 1058, true);
    // With country 1058, Brazil in these fixtures, a short number is written as it is and raises
    // two alerts, one for its length and one for its content.
    g.wCampoCNPJ("E02", "123", 1058, true);
    // With another country the tag is written empty, even though a valid number is passed, and no
    // alert follows.
    g.wCampoCNPJ("E02", "11222333000181", 2496, true);
    g.wCampoCPF("E03", "", 2496, true);
    EXPECT_EQ(g.ArquivoFormatoXML, "<CNPJ>11222333000181</CNPJ><CPF>12345678909</CPF>"
                                   "<CNPJ>123</CNPJ><CNPJ/><CPF/>");
    const std::vector<std::string> alertas = {
        "E02/CNPJ - Tamanho menor que o mínimo permitido [123]",
        "E02/CNPJ - Conteúdo inválido",
    };
    EXPECT_EQ(g.ListaDeAlertas, alertas);
}

TEST(TGerador, TxtMirror)
{
    TGerador g;
    // Each entry is keyed by the group identifier in angle brackets, followed by the record with
    // its field names. The entries are out of order on purpose of comparison: the output follows
    // the calls, not this list.
    g.LayoutArquivoTXT = {"<C05>   C05|XLgr¨|Nro¨|", "<C06>   C06|xBairro¨|",
                          "<A01>   A|versao¨|Id¨|", "<E01>   DEST|^ID^|xNome¨|"};
    g.wGrupo("infNFe versao=\"4.00\"", "A01");
    g.wGrupo("enderEmit", "C05");
    // The value lands in the C05 record despite the identifier C06, because C05 is the open group
    // and XLgr matches the name apart from case.
    g.wCampo(T::tcStr, "C06", "xLgr", 1, 60, 1, "Rua A");
    g.wGrupo("/enderEmit");
    g.wGrupo("dest", "E01");
    g.wCampo(T::tcStr, "E04", "xNome", 1, 60, 1, "Fulano");
    g.wGrupo("/dest");
    g.wGrupo("/infNFe");
    // Runs after the last group and replaces ^ID^ in the records with the text given. Fields
    // without a value leave nothing between their bars, as Nro does, and the C06 record does not
    // appear.
    g.gtAjustarRegistros("123");
    EXPECT_EQ(g.ArquivoFormatoTXT, "A|4.00||\r\nC05|Rua A||\r\nDESt|123|Fulano|");

    const char *tmp = std::getenv("KARDOMIR_TEST_TMP");
    // The environment variable picks the scratch folder, with /tmp as the fallback.
    const auto pasta = std::filesystem::path(tmp ? tmp : "/tmp") / "nfe_model_xml_gerador";
    std::filesystem::create_directories(pasta);
    g.ArquivoFormatoTXT = "Ação";
    g.ArquivoFormatoXML = "<a>Ação</a>";
    ASSERT_TRUE(g.SalvarArquivo((pasta / "a.txt").string(), TnfeFormatoGravacao::fgTXT));
    ASSERT_TRUE(g.SalvarArquivo((pasta / "a.xml").string(), TnfeFormatoGravacao::fgXML));
    auto ler = [](const std::filesystem::path &p) {
        // Reads in binary so that the CR LF added on saving can be compared.
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    };
    // The TXT file is written with one byte per accented letter, \xE7 and \xE3, while the XML file
    // keeps its UTF-8. Both gain a line end that the text in memory lacks.
    EXPECT_EQ(ler(pasta / "a.txt"), "A\xE7\xE3o\r\n");
    EXPECT_EQ(ler(pasta / "a.xml"), "<a>Ação</a>\r\n");
    // Missing folders are not created, and the failure is reported by the return value.
    EXPECT_FALSE(g.SalvarArquivo((pasta / "no" / "such" / "a.xml").string()));
}

} // namespace
} // namespace kd::nfe::xml
