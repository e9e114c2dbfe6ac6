/*
 * Pins the behaviour of free functions that check fiscal codes and document numbers, take the
 * 44-digit access key apart, and filter text on its way into and out of XML. The calls share no
 * state, so the tests can run in any order. Small tables drive the wide checks, and near misses
 * sit beside accepted values, so that a failure points at one rule. The key tests build their
 * variants from one sample key and recompute its last digit where a different rule is under test.
 */
#include "nfe/model/xml/fisnfeutil.h"

#include <gtest/gtest.h>

namespace kd::nfe::xml {
namespace {

TEST(CodigosUF, TableAndChecks)
{
    EXPECT_EQ(CodigoParaUF(35), "SP");
    EXPECT_EQ(CodigoParaUF(12), "AC");
    EXPECT_EQ(CodigoParaUF(90), "DF");
    EXPECT_EQ(CodigoParaUF(91), "DF");
    EXPECT_EQ(CodigoParaUF(99), "");
    EXPECT_EQ(CodigoParaUF(0), "");
    // The lookup is not symmetric: 90, 91 and 53 all stand for DF, but DF gives back 53.
    EXPECT_EQ(UFParaCodigo("DF"), 53);
    EXPECT_EQ(UFParaCodigo("TO"), 17);
    // Zero is the answer for "no code". "EX" is in the list because ValidarUF accepts it below
    // although it has no numeric code, and "sp" shows that case matters.
    for (const char *sem : {"EX", "sp", "XX", "", "S"})
        EXPECT_EQ(UFParaCodigo(sem), 0) << sem;
    EXPECT_TRUE(ValidarUF("EX"));
    EXPECT_FALSE(ValidarUF("sp"));
    EXPECT_TRUE(ValidarCodigoUF(91));
    EXPECT_FALSE(ValidarCodigoUF(10));
    // Every UF maps back to its code.
    for (int codigo = 11; codigo <= 53; ++codigo) {
        // Gaps in the numbering are skipped. The range stops at 53 because 90 and 91 also read as
        // DF and would come back as 53, not as themselves.
        if (ValidarCodigoUF(codigo)) {
            EXPECT_EQ(UFParaCodigo(CodigoParaUF(codigo)), codigo);
        }
    }
}

TEST(CodigosLayout, MunicipalityCountryAndServiceList)
{
    struct Caso
    {
        int codigo;
        bool valido;
    };
    // 3550308 and 3550309 differ in the last digit alone, so the pair tests the check digit.
    // 5203939 is accepted as an exception to that calculation, and 355030 lacks the seventh digit.
    const Caso municipios[] = {
        {3550308, true},  {5203939, true},  {9999999, true},
        {3550309, false}, {5203938, false}, // shares the six digits of an exception, is not one
        {3500000, false}, {3500001, false}, // "0000" in digits 3 to 6
        {9950308, false},                   // no such UF
        {355030, false},  {4106902, true},  {5300108, true},
    };
    for (const Caso &c : municipios)
        EXPECT_EQ(ValidarCodigoMunicipio(c.codigo), c.valido) << c.codigo;

    // The result has three values: 1 for an accepted code, 0 for a code whose check digit is right
    // but which is still not accepted, -1 for a wrong digit. A plain truth test would take -1 for
    // success.
    EXPECT_EQ(ValidarCodigoPais(1058), 1);
    // Short codes count as zero filled, 0132: 0*4 + 1*3 + 3*2 = 9, 11 - 9 = 2, the last digit.
    EXPECT_EQ(ValidarCodigoPais(132), 1);
    EXPECT_EQ(ValidarCodigoPais(11058), 1); // the last four digits
    // 100 + check digit: 1*4 + 0 + 0 = 4, 11 - 4 = 7.
    EXPECT_EQ(ValidarCodigoPais(1007), 0);
    EXPECT_EQ(ValidarCodigoPais(1008), -1);

    // Counting the accepted codes catches an entry added to or lost from the list. A swap of one
    // code for another would keep the total, hence the single checks after it.
    int itens = 0;
    for (int codigo = 0; codigo < 5000; ++codigo)
        itens += ValidarItemListaServico(codigo);
    EXPECT_EQ(itens, 193);
    EXPECT_TRUE(ValidarItemListaServico(1401));
    EXPECT_FALSE(ValidarItemListaServico(714));
    EXPECT_FALSE(ValidarItemListaServico(0));

    // The answer depends on the layout version as well as the model: 2 is refused at 3.10 and
    // accepted at 4.00.
    EXPECT_FALSE(ValidarModeloReferenciado(2, 3.10));
    EXPECT_TRUE(ValidarModeloReferenciado(2, 4.00));
    EXPECT_TRUE(ValidarModeloReferenciado(1, 2.00));
    EXPECT_FALSE(ValidarModeloReferenciado(3, 4.00));

    // Two digits of year, then the month, so 1913 and 1900 fail on months 13 and 00.
    EXPECT_TRUE(ValidarAnoMes("1912"));
    EXPECT_FALSE(ValidarAnoMes("1913"));
    EXPECT_FALSE(ValidarAnoMes("1900"));
    EXPECT_FALSE(ValidarAnoMes("19a1"));
    EXPECT_TRUE(TextoNumerico("0123"));
    EXPECT_FALSE(TextoNumerico(""));
    EXPECT_FALSE(TextoNumerico("12 3"));

    // 10 + 9*1... weights 9..2 over 20000000: 2*9 = 18, 18 mod 11 = 7, digit 4.
    EXPECT_TRUE(InscricaoSUFRAMAValida("200000004"));
    // Punctuation is dropped and the first nine digits, 200000004, are judged; the 99 after them
    // has no effect.
    EXPECT_TRUE(InscricaoSUFRAMAValida("20.0000.004-99"));
    EXPECT_FALSE(InscricaoSUFRAMAValida("200000005"));
    EXPECT_FALSE(InscricaoSUFRAMAValida("20000000"));

    EXPECT_TRUE(CNPJValido("11.222.333/0001-81"));
    EXPECT_FALSE(CNPJValido("11.222.333/0001-82"));
    EXPECT_TRUE(CPFValido("123.456.789-09"));
    EXPECT_TRUE(CNPJouCPFValido("12345678909"));
    EXPECT_TRUE(GTINValido("7891000315507"));
    EXPECT_FALSE(GTINValido("7891000315508"));
}

TEST(ChaveAcesso, DigitAndFullCheck)
{
    // Reads as 35, 1905, CNPJ 11222333000181, model 55, series 001, number 000000123, form of
    // issue 1, code 10293847 and check digit 1. Weights 2 to 9 from the right over the first 43
    // digits add up to 527; 527 mod 11 = 10, and 11 - 10 = 1.
    const std::string chave = "35190511222333000181550010000001231102938471";
    const DigitoChave dv = CalcularDigitoChave(chave.substr(0, 43));
    EXPECT_TRUE(dv.ok);
    EXPECT_EQ(dv.digito, 1);
    // The calculation wants the 43 digits without the check digit: the whole key and one digit too
    // few both come back with ok false.
    EXPECT_FALSE(CalcularDigitoChave(chave).ok);
    EXPECT_FALSE(CalcularDigitoChave(chave.substr(0, 42)).ok);

    EXPECT_TRUE(ValidarChaveAcesso(chave));
    EXPECT_TRUE(ValidarChaveAcesso("3519 0511 2223 3300 0181 5500 1000 0001 2311 0293 8471"));
    EXPECT_FALSE(ValidarChaveAcesso(chave.substr(0, 43)));
    std::string outra = chave;
    // Raises one digit of the CNPJ, here 2 to 3, wrapping 9 to 0 so that it stays a digit. Its
    // weight is 2, so the sum becomes 529, the remainder 1 and the digit 0, while the key still
    // ends in 1.
    outra[10] = outra[10] == '9' ? '0' : char(outra[10] + 1);
    EXPECT_FALSE(ValidarChaveAcesso(outra));

    // Positions 5-6 "13" with the digit made right again.
    std::string mes13 = chave.substr(0, 43);
    mes13[4] = '1';
    mes13[5] = '3';
    mes13 += char('0' + CalcularDigitoChave(mes13).digito);
    // With the last digit recomputed, the refusal has to come from the month and not from the
    // checksum.
    EXPECT_FALSE(ValidarChaveAcesso(mes13));

    // A remainder of 0 or 1 gives the digit 0: find such a key by changing the number.
    bool achou = false;
    for (int n = 0; n < 200 && !achou; ++n) {
        // Keeps the 35 digits before the code and puts n, filled to three digits, and five zeros
        // in its place, 43 in all. The first hit is n = 6: the sum is 419 and 419 mod 11 = 1.
        const std::string k = chave.substr(0, 35) + std::to_string(1000 + n).substr(1) + "00000";
        int soma = 0, peso = 2;
        for (size_t i = 43; i-- > 0;) {
            soma += (k[i] - '0') * peso;
            peso = peso == 9 ? 2 : peso + 1;
        }
        // 11 minus these remainders would be 11 or 10, which do not fit in one digit.
        if (soma % 11 <= 1) {
            EXPECT_EQ(CalcularDigitoChave(k).digito, 0);
            achou = true;
        }
    }
    EXPECT_TRUE(achou);
}

TEST(ChaveAcesso, Parts)
{
    const std::string chave = "35190511222333000181550010000001231102938471";
    EXPECT_EQ(UFDaChave(chave), 35);
    EXPECT_EQ(ModeloDaChave(chave), "55");
    EXPECT_EQ(SerieDaChave(chave), 1);
    EXPECT_EQ(TipoEmissaoDaChave(chave), 1);
    EXPECT_EQ(CodigoNumericoDaChave(chave), 10293847);
    EXPECT_EQ(DigitoDaChave(chave), 1);
    EXPECT_EQ(CNPJCPFDaChave(chave), "11222333000181");
    // Text that is no key gives 0 instead of an error, so callers have to test for it.
    EXPECT_EQ(UFDaChave("x"), 0);
    // Series 910-969 of models 55 and 65 belong to individuals: the CPF in 10-20.
    const std::string cpf = "35190500012345678909559100000001231102938470";
    // The 14-digit field holds 00012345678909, and the three zeros of filling must go.
    EXPECT_EQ(CNPJCPFDaChave(cpf), "12345678909");
    // Model 59: nine digits of series, six of code, no form of issue.
    const std::string sat = "35190511222333000181591234567890000001234565";
    EXPECT_EQ(SerieDaChave(sat), 123456789);
    EXPECT_EQ(CodigoNumericoDaChave(sat), 123456);
    EXPECT_EQ(TipoEmissaoDaChave(sat), 0);

    // Refused are the digit runs 12345678 and 01234567, zero, and a code equal to the document
    // number in the second argument.
    EXPECT_FALSE(CodigoNumericoPermitido(12345678, 1));
    EXPECT_FALSE(CodigoNumericoPermitido(1234567, 1));
    EXPECT_FALSE(CodigoNumericoPermitido(0, 1));
    EXPECT_FALSE(CodigoNumericoPermitido(5, 5));
    EXPECT_TRUE(CodigoNumericoPermitido(5, 6));
}

TEST(Textos, FixedWidthAndLists)
{
    // Width wins over value: digits that do not fit are cut from the left, so 123456 in four
    // places keeps 3456.
    EXPECT_EQ(ZerosAEsquerda(123456, 4), "3456");
    EXPECT_EQ(ZerosAEsquerda(7, 3), "007");
    EXPECT_EQ(DataHoraParaXML(DateTime::fromDateTime(2019, 2, 17, 8, 5, 9)),
              "2019-02-17T08:05:09");
    // The name is the part before the first blank, and it must stand between two bars. An entry at
    // either end of the list without its outer bar is therefore not found, and "NF" does not match
    // inside "NFe".
    EXPECT_TRUE(TagNaLista("NFe xmlns=\"x\"", "|NFe|infNFe|"));
    EXPECT_TRUE(TagNaLista("infNFe versao", "||NFe||infNFe|"));
    EXPECT_FALSE(TagNaLista("det", "|NFe|infNFe|det"));
    EXPECT_FALSE(TagNaLista("NFe", "NFe|infNFe|"));
    EXPECT_FALSE(TagNaLista("NF", "|NFe|"));
    // Positions count from 1 and 0 means not found, also when the start lies past the end of the
    // text.
    EXPECT_EQ(PosicaoAPartirDe("b", "abcb", 1), 2);
    EXPECT_EQ(PosicaoAPartirDe("b", "abcb", 3), 4);
    EXPECT_EQ(PosicaoAPartirDe("b", "abcb", 5), 0);
    EXPECT_EQ(EscolherValor(true, 1, 2), 1);
    EXPECT_EQ(EscolherValor(false, std::string("a"), std::string("b")), "b");
}

TEST(Textos, FilterInItsOrder)
{
    struct Caso
    {
        const char *nome;
        bool espacos;
        std::string texto;
        bool acentos;
        bool quebras;
        std::string separador;
        std::string esperado;
    };
    // "; texto" shows that a line break becomes the separator before the ends are trimmed;
    // trimming first would lose it. The control character case is split into two literals because
    // \x01 followed directly by c would be read as one longer hex escape.
    const Caso casos[] = {
        {"accents and escapes", true, "Ação & <b>", true, true, ";", "Acao &amp; &lt;b&gt;"},
        {"quotes", true, "d'Ávila \"x\"", true, true, ";", "d&#39;Avila &quot;x&quot;"},
        {"blanks collapsed", true, "a   b", true, true, ";", "a b"},
        {"blanks kept", false, "a   b", true, true, ";", "a   b"},
        {"line breaks", true, "x\r\ny\rz", true, true, ";", "x;y;z"},
        {"line feed kept", true, "x\r\ny", true, true, "\n", "x\ny"},
        {"breaks not asked", true, "x\ny", true, false, ";", "x\ny"},
        {"tab and controls become blanks", true,
         "a\tb\x01"
         "c",
         true, true, ";", "a b c"},
        {"accents kept", true, "Ação  ÿ", false, true, ";", "Ação ÿ"},
        {"ends trimmed", true, "  \r\n texto \t", false, true, ";", "; texto"},
        {"every Latin letter", true, "ÀÆÇÈÌÐÑÒ×ØÙÝÞßàæçèìðñò÷øùýþÿ", true, true, ";",
         "AACEIDNOx0UYbBaaceiono/0uyby"},
        {"outside the code page", true, "a€b✓c", true, true, ";", "a b?c"},
        {"outside the code page kept", true, "a✓c", false, true, ";", "a?c"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(FiltrarTextoXML(c.espacos, c.texto, c.acentos, c.quebras, c.separador),
                  c.esperado);
    }
}

TEST(Textos, ReverseFilter)
{
    // Decoding makes one pass: the ampersand that comes out of &amp; does not start a new entity
    // with the "lt;" behind it.
    EXPECT_EQ(DecodificarTextoXML("a &amp;lt; b"), "a &lt; b");
    EXPECT_EQ(DecodificarTextoXML("&#xE1;"), "á");
    EXPECT_EQ(DecodificarTextoXML("&#x20AC;5"), "€5");
    // Invalid hex digits lose the wrapping and stay as text. Decimal references are left alone in
    // the next check, except &#39;.
    EXPECT_EQ(DecodificarTextoXML("&#xZZ;"), "ZZ");
    EXPECT_EQ(DecodificarTextoXML("&lt;&gt;&quot;&#39;&apos; &#65;"), "<>\"'' &#65;");
    // Blanks around the CDATA section and its markers go, but the content is literal, so &amp;
    // inside it stays.
    EXPECT_EQ(DecodificarTextoXML("  <![CDATA[a &amp; b]]> "), "a &amp; b");
    EXPECT_EQ(DecodificarTextoXML(FiltrarTextoXML(true, "Pão & <leite>", false)), "Pão & <leite>");
}

} // namespace
} // namespace kd::nfe::xml
