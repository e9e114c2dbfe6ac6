/*
 * Runs the document validator over tables of typed values, one test per kind of document. A row
 * supplies the value, its complement and the options. runRows passes them to validate with the
 * kind the test chose, then compares validity, message and calculated digit with the row. Messages
 * are compared whole, so a change of wording, accent or punctuation in the validator fails here.
 * Rows share no state and can be added or reordered freely.
 */
#include <gtest/gtest.h>

#include "validatorrun.h"

using namespace kd::validators;
using kd::validators::test::Options;
using kd::validators::test::validate;

namespace {

// Filled by position in the tables below, so moving a field here would shift the meaning of the
// rows, and several fields share a type that would let it compile.
struct RuleRow
{
    const char *name;
    const char *documento;
    // Only the CEP rows fill this, with the state the postcode must belong to.
    const char *complemento;
    Options options;
    const char *msgErro; // "" when valid
    // Expected even when the number is refused for a wrong digit. It is "" when the value is
    // refused before the calculation, and also for kinds that report no digit, such as CNH and
    // CNS.
    const char *digitoCalculado;
};

// The checks are EXPECTs, so a failing row does not hide the ones after it.
void runRows(TFisValTipoDocto tipo, std::initializer_list<RuleRow> rows)
{
    for (const RuleRow &row : rows) {
        // Adds the row's name to a failure, which would otherwise point only at the shared lines
        // below.
        SCOPED_TRACE(row.name);
        const auto out = validate(tipo, row.documento, row.complemento, row.options);
        // Validity is checked apart from the message, so a refusal with no message, or a message
        // on an accepted value, also fails.
        EXPECT_EQ(out.valid, std::string(row.msgErro).empty());
        EXPECT_EQ(out.msgErro, row.msgErro);
        EXPECT_EQ(out.digitoCalculado, row.digitoCalculado);
    }
}

// The first flag fills a short number with zeros on the left, the second puts the calculated digit
// in the message. Rows with {} expect neither: short numbers are refused and the message names no
// digit.
constexpr Options kShow{false, true};
constexpr Options kFill{true, false};

} // namespace

// The value must be exactly one state. "AC,AL" is there because a plain text search in a
// comma-joined list of states would accept it.
TEST(DocumentRules, Uf)
{
    runRows(TFisValTipoDocto::docUF, {
                                         {"state", "SP", "", {}, "", ""},
                                         {"abroad", "EX", "", {}, "", ""},
                                         {"lower case is upper-cased first", "rj", "", {}, "", ""},
                                         {"unknown", "XY", "", {}, "UF inválido: XY", ""},
                                         {"two states", "AC,AL", "", {}, "UF inválido: AC,AL", ""},
                                     });
}

// The last figure is the check digit, and the length may vary. For "19", modulus 11 with weight 2
// on the 1 gives 11 - 2 = 9.
TEST(DocumentRules, Cheque)
{
    runRows(TFisValTipoDocto::docNumCheque,
            {
                {"valid", "1234560", "", {}, "", "0"},
                {"valid short", "19", "", {}, "", "9"},
                {"wrong digit", "1234561", "", kShow,
                 "Número de Cheque inválido... Dígito correto: 0", "0"},
                {"letters", "12345A0", "", {}, "Digite apenas os números do Cheque", ""},
            });
}

// Zero-filling happens before the digit is calculated. "100000008" becomes 00100000008, where the
// 1 has weight 9, so the digit is 11 - 9 = 2 and the typed 8 is refused. "10000000008" already has
// eleven figures; its 1 has weight 3 and the digit is 8.
TEST(DocumentRules, Pis)
{
    runRows(
        TFisValTipoDocto::docPIS,
        {
            {"valid", "120.5825.198-0", "", {}, "", "0"},
            {"wrong digit", "12058251981", "", kShow, "PIS inválido... Dígito calculado: 0", "0"},
            {"short", "1205825198", "", {}, "PIS deve ter 11 dígitos. (Apenas números)", ""},
            {"short zero-filled", "100000008", "", kFill, "PIS inválido.", "2"},
            {"zero-filled valid", "10000000008", "", kFill, "", "8"},
        });
}

// A postcode must lie in some state's range even when no state is given, and in that state's own
// ranges when one is. An unknown state is reported as such although the postcode itself is good.
// AM has more than one range with RR between them, so testing only its lowest and highest
// postcodes would wrongly accept 69350000.
TEST(DocumentRules, Cep)
{
    runRows(TFisValTipoDocto::docCEP,
            {
                {"SP with its state", "01310-100", "SP", {}, "", ""},
                {"SP without state", "01310100", "", {}, "", ""},
                {"SP for RJ", "01310100", "RJ", {}, "CEP inválido para RJ !", ""},
                {"state trimmed", "01310100", " SP ", {}, "", ""},
                {"no state's range", "78950000", "", {}, "CEP inválido !", ""},
                {"no state's range for MT", "78950000", "MT", {}, "CEP inválido para MT !", ""},
                {"below every range", "00999999", "", {}, "CEP inválido !", ""},
                {"bad state", "01310100", "ZZ", {}, "UF inválido: ZZ", ""},
                {"short", "1310100", "", {}, "CEP deve ter 8 dígitos. (Apenas números)", ""},
                {"short zero-filled", "1310100", "SP", kFill, "", ""},
                {"AM second range", "69400000", "AM", {}, "", ""},
                {"RR between AM ranges", "69350000", "AM", {}, "CEP inválido para AM !", ""},
            });
}

// Doubling alternates from the figure beside the check digit. With 15 digits the first figure is
// therefore not doubled, while with 16 it is; weighing from the left would get one of the two
// lengths wrong. For 378282246310005 the sum is 55, so the digit is 5.
TEST(DocumentRules, CardNumber)
{
    runRows(TFisValTipoDocto::docCartaoCredito,
            {
                {"16 digits", "4111111111111111", "", {}, "", "1"},
                {"16 digits other", "5555555555554444", "", {}, "", "4"},
                // 15-digit cards are weighed from the check digit too.
                {"15 digits", "378282246310005", "", {}, "", "5"},
                {"wrong digit", "4111111111111112", "", kShow,
                 "Numero do Cartão Inválido... Dígito calculado: 1", "1"},
                {"not digits", "4111 1111", "", {}, "Cartão deve ter apenas Números", ""},
            });
}

// The ninth figure is the check digit and later ones do not count. For 20012345 the weights 9 down
// to 2 give 68, remainder 2, so the digit is 11 - 2 = 9.
TEST(DocumentRules, Suframa)
{
    runRows(TFisValTipoDocto::docSuframa,
            {
                {"valid", "100000002", "", {}, "", "2"},
                {"digits after the ninth ignored", "200123459777", "", {}, "", "9"},
                {"wrong digit", "200123458", "", kShow,
                 "Número SUFRAMA inválido. Dígito calculado: 9", "9"},
                {"eight digits",
                 "20012345",
                 "",
                 {},
                 "Código SUFRAMA deve ter no mínimo 9 dígitos. (Apenas números)",
                 ""},
            });
}

// The weights 3 and 1 alternate from the figure beside the check digit, which lets one rule serve
// the four lengths. For 789100010010 the sum is 47, and 3 brings it to 50.
TEST(DocumentRules, Gtin)
{
    runRows(TFisValTipoDocto::docGTIN,
            {
                {"GTIN-13", "7891000100103", "", {}, "", "3"},
                {"GTIN-8", "96385074", "", {}, "", "4"},
                {"GTIN-12", "036000291452", "", {}, "", "2"},
                {"GTIN-14", "17891000100100", "", {}, "", "0"},
                {"wrong digit", "7891000100104", "", kShow,
                 "Código GTIN inválido. Dígito calculado: 3", "3"},
                {"eleven digits",
                 "78910001001",
                 "",
                 {},
                 "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.",
                 ""},
                {"letters",
                 "789100010010A",
                 "",
                 {},
                 "Código GTIN inválido, o código GTIN deve conter somente números.",
                 ""},
            });
}

// The code must first pass as a GTIN, so a wrong check digit gives the GTIN message and not the
// prefix one. A refused prefix still reports the calculated digit. Where the prefix starts depends
// on the length: 17891000100100 is read from its second figure as 789, and the twelve figures
// 036000291452 count as if a zero stood before them, giving 003.
TEST(DocumentRules, GtinPrefix)
{
    runRows(TFisValTipoDocto::docPrefixoGTIN,
            {
                {"Brazil", "7891000100103", "", {}, "", "3"},
                {"GTIN-8 prefix from its own digits", "96385074", "", {}, "", "4"},
                {"GTIN-8 unassigned prefix",
                 "15000002",
                 "",
                 {},
                 "Prefixo \"150\" do GTIN \"15000002\" informado inválido",
                 "2"},
                {"GTIN-12 prefix 003", "036000291452", "", {}, "", "2"},
                {"GTIN-14 skips the indicator", "17891000100100", "", {}, "", "0"},
                {"punctuated code read by its digits", "789.1000.10010-3", "", {}, "", "3"},
                {"prefix 020", "0200000000004", "", {}, "", "4"},
                {"unassigned prefix",
                 "1400000000007",
                 "",
                 {},
                 "Prefixo \"140\" do GTIN \"1400000000007\" informado inválido",
                 "7"},
                {"GTIN message first", "7891000100104", "", {}, "Código GTIN inválido.", "3"},
            });
}

// The same ten figures are refused for their length without the fill option and accepted with it,
// as 00639884962.
TEST(DocumentRules, Renavam)
{
    runRows(TFisValTipoDocto::docRenavam,
            {
                {"valid", "00639884962", "", {}, "", "2"},
                {"wrong digit", "00639884963", "", kShow,
                 "RENAVAM inválido... Dígito calculado: 2", "2"},
                {"ten digits",
                 "0639884962",
                 "",
                 {},
                 "RENAVAM deve ter 11 dígitos. (Apenas números)",
                 ""},
                {"ten digits zero-filled", "0639884962", "", kFill, "", "2"},
            });
}

// The two short addresses, of seven and eight characters, fix the minimum length on both sides.
// Blanks around the address are not trimmed but make it invalid.
TEST(DocumentRules, Email)
{
    runRows(TFisValTipoDocto::docEmail,
            {
                {"valid", "ana.silva@loja.com.br", "", {}, "", ""},
                {"seven characters",
                 "a.b@c.d",
                 "",
                 {},
                 "e-mail não pode conter menos do que 8 caracteres!",
                 ""},
                {"eight characters", "ab.c@d.e", "", {}, "", ""},
                {"two at signs", "ana@silva@loja.com", "", {}, "e-mail inválido!", ""},
                {"no at sign", "ana.silva.loja.com", "", {}, "e-mail inválido!", ""},
                {"two points", "ana..silva@loja.com", "", {}, "e-mail inválido!", ""},
                {"starts with point", ".anasilva@loja.com", "", {}, "e-mail inválido!", ""},
                {"ends with point", "anasilva@loja.com.", "", {}, "e-mail inválido!", ""},
                {"point before at", "anasilva.@loja.com", "", {}, "e-mail inválido!", ""},
                {"point after at", "anasilva@.loja.com", "", {}, "e-mail inválido!", ""},
                {"no point after at", "ana.silva@lojacom", "", {}, "e-mail inválido!", ""},
                {"accented letter", "joão.silva@loja.com", "", {}, "e-mail inválido!", ""},
                {"tilde mark", "joao˜silva@loja.com", "", {}, "e-mail inválido!", ""},
                {"inner blank", "ana silva@loja.com", "", {}, "e-mail inválido!", ""},
                {"outer blank kept", " ana.silva@loja.com", "", {}, "e-mail inválido!", ""},
            });
}

// The two check digits depend on each other. For 987654321 the first sum is 285, remainder 10, so
// the first digit becomes 0 and 2 is taken from the second: its sum 165 leaves 0, and 0 - 2 + 11 =
// 9, hence the ending 09.
TEST(DocumentRules, Cnh)
{
    runRows(
        TFisValTipoDocto::docCNH,
        {
            {"valid", "12345678900", "", {}, "", ""},
            {"valid first remainder 10", "98765432109", "", {}, "", ""},
            {"valid 1000", "10000000424", "", {}, "", ""},
            {"wrong digits", "12345678901", "", {}, "C.N.H. Inválida !!", ""},
            {"repeated", "22222222222", "", {}, "C.N.H. não deve conter números repetidos !", ""},
            {"short", "1234567890", "", {}, "C.N.H. deve ter 11 dígitos. (Apenas números)", ""},
        });
}

// The two modulus 11 digits have 12 added, modulo 100. For 123456789012 they are 3 and 0, and 30 +
// 12 = 42. The row "103" covers the wrap: its digits are 9 and 1, and 91 + 12 = 103 leaves 03,
// with the zero kept. A number of zeros is refused before any digit is calculated.
TEST(DocumentRules, Caepf)
{
    runRows(
        TFisValTipoDocto::docCAEPF,
        {
            {"valid", "123.456.789/012-42", "", {}, "", "42"},
            {"wrong digits", "12345678901243", "", kShow, "CAEPF inválido... Digito calculado: 42",
             "42"},
            {"zeros", "00000000000000", "", {}, "CAEPF inválido.", ""},
            {"short", "1234567890124", "", {}, "CAEPF deve ter 14 dígitos. (Apenas números)", ""},
            {"short zero-filled", "103", "", kFill, "", "03"},
        });
}

// Both plate forms pass, and case and the hyphen do not matter. Another symbol gives the length
// message, even when seven characters were typed.
TEST(DocumentRules, MercosurPlate)
{
    runRows(
        TFisValTipoDocto::docPlacaMercosul,
        {
            {"Mercosur", "ABC1D23", "", {}, "", ""},
            {"old form", "abc-1234", "", {}, "", ""},
            {"six", "ABC123", "", {}, "Placa deve ter 7 dígitos. (Somente letras e números)", ""},
            {"symbol",
             "ABC*123",
             "",
             {},
             "Placa deve ter 7 dígitos. (Somente letras e números)",
             ""},
        });
}

// The first figure selects the rule. Numbers starting with 1 or 2 derive their last four figures
// from the first eleven: for 10000000006 the sum is 45, remainder 1, which would need the digit
// 10, so 2 is added and the ending becomes 001 and 8. The plain ending 0000 must then be refused.
// A number starting with 8 only needs a weighted sum divisible by 11: 8 * 15 + 1 = 121 passes, 122
// does not.
TEST(DocumentRules, Cns)
{
    runRows(TFisValTipoDocto::docCNS,
            {
                {"definitive", "123456789010000", "", {}, "", ""},
                {"definitive 2", "200000000000003", "", {}, "", ""},
                {"definitive remainder 1", "100000000060018", "", {}, "", ""},
                {"definitive remainder 1 plain form refused",
                 "100000000060000",
                 "",
                 {},
                 "O número do Cartão Nacional do SUS informado é inválido!",
                 ""},
                {"provisional multiple of 11", "800000000000001", "", {}, "", ""},
                {"provisional not multiple",
                 "800000000000002",
                 "",
                 {},
                 "O número do Cartão Nacional do SUS informado é inválido!",
                 ""},
                {"other first digit",
                 "300000000000001",
                 "",
                 {},
                 "O número do Cartão Nacional do SUS informado é inválido!",
                 ""},
                {"letters",
                 "8000000000000A1",
                 "",
                 {},
                 "O número do Cartão Nacional do SUS informado é inválido!",
                 ""},
                {"short",
                 "80000000000001",
                 "",
                 {},
                 "O número do Cartão Nacional do SUS deve ter 15 dígitos",
                 ""},
            });
}
