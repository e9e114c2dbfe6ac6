/*
 * Drives TFisValidador and the plain routines around it through cleaning, checking, reporting and
 * formatting. A validator gets its kind, text and options through setters; assigning a new text
 * cleans it and marks the result as not yet checked, and Validar then settles the message and the
 * calculated digits. A refusal reaches the caller through the returned bool and the message, and
 * on request through an event and an exception. The plain routines return a refusal that is empty
 * for a valid document.
 */
#include <gtest/gtest.h>

#include <vector>

#include "validatorrun.h"
#include "validators/tfisvalidador.h"
#include "validators/validationerror.h"

using namespace kd::validators;
using kd::validators::test::Options;
using kd::validators::test::validate;

namespace {

struct DocRow
{
    const char *name;
    TFisValTipoDocto tipo;
    const char *documento;
    Options options;
    bool valid;
    const char *msgErro;
    // Empty when the check stopped before calculating, so the rows also show at which stage a
    // document was refused.
    const char *digitoCalculado;
};

} // namespace

TEST(TFisValidador, ChecksCpfAndCnpj)
{
    using T = TFisValTipoDocto;
    // For 123456789 the two sums are 210 and 255, with remainders 1 and 2, hence the digits 09.
    // Zero-filled, 191 becomes 00000000191: 1*2 leaves 2 and gives 9, then 9*2 + 1*3 = 21 leaves
    // 10 and gives 1.
    const DocRow rows[] = {
        {"cpf punctuated", T::docCPF, "123.456.789-09", {}, true, "", "09"},
        {"cpf wrong digits", T::docCPF, "123.456.789-00", {}, false, "CPF inválido.", "09"},
        {"cpf wrong digits shown",
         T::docCPF,
         "123.456.789-00",
         {false, true},
         false,
         "CPF inválido... Dígito calculado: 09",
         "09"},
        {"cpf repeated", T::docCPF, "111.111.111-11", {}, false, "CPF inválido !", ""},
        {"cpf short",
         T::docCPF,
         "1234567890",
         {},
         false,
         "CPF deve ter 11 dígitos. (Apenas números)",
         ""},
        {"cpf letters",
         T::docCPF,
         "1234567890A",
         {},
         false,
         "CPF deve ter 11 dígitos. (Apenas números)",
         ""},
        {"cpf zero-filled then refused by digits",
         T::docCPF,
         "9",
         {true, false},
         false,
         "CPF inválido.",
         "00"},
        {"cpf zero-filled valid", T::docCPF, "191", {true, false}, true, "", "91"},
        {"cpf too long is not cut",
         T::docCPF,
         "123.456.789-091",
         {true, false},
         false,
         "CPF deve ter 11 dígitos. (Apenas números)",
         ""},
        // Bytes next to the digits, blanks and letters inside a number of the right length.
        {"cpf with a colon",
         T::docCPF,
         "1234567890:",
         {},
         false,
         "CPF deve ter 11 dígitos. (Apenas números)",
         ""},
        {"cpf with a blank inside",
         T::docCPF,
         "12345678 09",
         {},
         false,
         "CPF deve ter 11 dígitos. (Apenas números)",
         ""},
        {"cnpj valid", T::docCNPJ, "12.345.678/0001-95", {}, true, "", "95"},
        {"cnpj with a letter",
         T::docCNPJ,
         "1234567800019A",
         {},
         false,
         "CNPJ deve ter 14 dígitos. (Apenas números)",
         ""},
        {"cnpj with an accented letter",
         T::docCNPJ,
         "123456780001é",
         {},
         false,
         "CNPJ deve ter 14 dígitos. (Apenas números)",
         ""},
        {"cnpj with a colon after",
         T::docCNPJ,
         "12.345.678/0001-95:",
         {},
         false,
         "CNPJ deve ter 14 dígitos. (Apenas números)",
         ""},
        {"cnpj wrong digits shown",
         T::docCNPJ,
         "12.345.678/0001-00",
         {false, true},
         false,
         "CNPJ inválido... Digito calculado: 95",
         "95"},
        {"cnpj zeros", T::docCNPJ, "00.000.000/0000-00", {}, false, "CNPJ inválido.", ""},
        {"cnpj repeated ones left to digits",
         T::docCNPJ,
         "11111111111111",
         {},
         false,
         "CNPJ inválido.",
         "80"},
        {"cnpj short",
         T::docCNPJ,
         "1234567800019",
         {},
         false,
         "CNPJ deve ter 14 dígitos. (Apenas números)",
         ""},
        {"cnpj zero-filled",
         T::docCNPJ,
         "191000100",
         {true, false},
         false,
         "CNPJ inválido.",
         "91"},
        {"empty cnpj", T::docCNPJ, "  ", {}, false, "CNPJ não pode ser vazio.", ""},
        {"empty state registration",
         T::docInscEst,
         "",
         {},
         false,
         "Inscrição Estadual não pode ser vazio.",
         ""},
        {"only ignored characters",
         T::docCNS,
         "./-",
         {},
         false,
         "Número Cartão Nacional do SUS não pode ser vazio.",
         ""},
    };
    // A CPF of ones is refused before any calculation, with its own message, while a CNPJ of ones
    // goes on to its digits, 80, and fails there; a CNPJ of zeros stops early. The accented row is
    // 14 bytes long in UTF-8, twelve digits and a two-byte letter, so a test of length alone would
    // let it through.
    for (const DocRow &row : rows) {
        SCOPED_TRACE(row.name);
        const auto out = validate(row.tipo, row.documento, {}, row.options);
        EXPECT_EQ(out.valid, row.valid);
        EXPECT_EQ(out.msgErro, row.msgErro);
        EXPECT_EQ(out.digitoCalculado, row.digitoCalculado);
    }
}

TEST(TFisValidador, CleaningFollowsIgnoredCharacters)
{
    TFisValidador v;
    v.setDocumento(" 123.456.789-09 ");
    // Cleaning does not wait for Validar, so the cleaned text can be read before it is called.
    EXPECT_EQ(v.DoctoValidado(), "12345678909");
    EXPECT_TRUE(v.Validar());

    // With nothing to ignore, the dots and the hyphen stay and the text is no longer eleven
    // digits; the blanks around it are still trimmed.
    v.setIgnorarChar("");
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(v.MsgErro(), "CPF deve ter 11 dígitos. (Apenas números)");
    EXPECT_EQ(v.DoctoValidado(), "123.456.789-09");

    // Ignored characters beyond ASCII are whole characters, not bytes.
    v.setIgnorarChar("·");
    v.setDocumento("123·456·789·09");
    EXPECT_TRUE(v.Validar());

    // Plates are upper-cased; e-mail addresses are only trimmed.
    v.setTipoDocto(TFisValTipoDocto::docPlacaMercosul);
    // The hyphen has to be put back, since the middle dot replaced the whole list.
    v.setIgnorarChar("./-");
    v.setDocumento("abc-1d23");
    EXPECT_TRUE(v.Validar());
    EXPECT_EQ(v.DoctoValidado(), "ABC1D23");
    v.setTipoDocto(TFisValTipoDocto::docEmail);
    // The dots and the hyphen survive although both are still on the ignored list.
    v.setDocumento("Ana.Silva@x-y.com.br");
    EXPECT_TRUE(v.Validar());
    EXPECT_EQ(v.DoctoValidado(), "Ana.Silva@x-y.com.br");
    // Blanks around an address are trimmed from the cleaned form only: the address itself
    // is checked as typed.
    v.setDocumento(" Ana.Silva@x-y.com.br ");
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(v.DoctoValidado(), "Ana.Silva@x-y.com.br");
}

TEST(TFisValidador, TextsLongerThanAnyDocumentAreCheckedWhole)
{
    // Of the 48 characters typed, three are left after trimming, and eight zeros then go in front.
    auto out = validate(TFisValTipoDocto::docCPF, std::string(45, ' ') + "191", {}, {true, false});
    EXPECT_TRUE(out.valid) << out.msgErro;
    EXPECT_EQ(out.doctoValidado, "00000000191");

    // The fifty dots are dropped before the length is judged, leaving eight digits that BA fills
    // to nine without being asked.
    out = validate(TFisValTipoDocto::docInscEst, std::string(50, '.') + "12345663", "BA");
    EXPECT_TRUE(out.valid) << out.msgErro;
    EXPECT_EQ(out.doctoValidado, "012345663");

    const std::string uf(200, 'S');
    EXPECT_EQ(ValidarIE("110042490114", uf), "UF inválido: " + uf);
}

TEST(TFisValidador, MessageStateFollowsAssignments)
{
    TFisValidador v;
    EXPECT_EQ(v.TipoDocto(), TFisValTipoDocto::docCPF);
    EXPECT_EQ(v.IgnorarChar(), "./-");

    v.setDocumento("123.456.789-00");
    // Until Validar runs, the message says so instead of being empty, so an unchecked document
    // cannot be mistaken for a valid one.
    EXPECT_EQ(v.MsgErro(), "Função Validar não foi chamada");
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(v.DigitoCalculado(), "09");

    // The same text again is no change: the last result stands.
    v.setDocumento("123.456.789-00");
    EXPECT_EQ(v.MsgErro(), "CPF inválido.");
    EXPECT_EQ(v.DigitoCalculado(), "09");

    v.setDocumento("123.456.789-09");
    EXPECT_EQ(v.MsgErro(), "Função Validar não foi chamada");
    EXPECT_EQ(v.DigitoCalculado(), "");
    EXPECT_TRUE(v.Validar());
    EXPECT_EQ(v.MsgErro(), "");
}

TEST(TFisValidador, EmptyIsValidOnlyWhenAllowed)
{
    TFisValidador v;
    v.setTipoDocto(TFisValTipoDocto::docCNPJ);
    v.setPermiteVazio(true);
    // A single blank counts as empty, since the text is judged after trimming.
    v.setDocumento(" ");
    EXPECT_TRUE(v.Validar());
    EXPECT_EQ(v.MsgErro(), "");
}

TEST(TFisValidador, ReportsThroughEventThenException)
{
    std::vector<std::string> calls;
    TFisValidador v;
    v.setRaiseExcept(true);
    // The lambda holds the list by reference, so event and exception write to the same one and
    // their order can be compared.
    v.setOnMsgErro([&](const std::string &mensagem) { calls.push_back("event:" + mensagem); });
    v.setDocumento("111.111.111-11");
    try {
        v.Validar();
        ADD_FAILURE() << "no exception";
    } catch (const ValidationError &e) {
        calls.push_back(std::string("exception:") + e.what());
    }
    EXPECT_EQ(calls,
              (std::vector<std::string>{"event:CPF inválido !", "exception:CPF inválido !"}));

    // A valid document calls nothing.
    calls.clear();
    v.setDocumento("123.456.789-09");
    EXPECT_TRUE(v.Validar());
    EXPECT_TRUE(calls.empty());
}

TEST(TFisValidador, UnknownKindThrows)
{
    TFisValidador v;
    // RaiseExcept is left at its default here, and the exception comes all the same.
    v.setTipoDocto(static_cast<TFisValTipoDocto>(17));
    v.setDocumento("123");
    EXPECT_THROW(v.Validar(), ValidationError);
    // EXPECT_THROW does not hand over the exception, so the call is repeated to read its text.
    try {
        v.Validar();
    } catch (const ValidationError &e) {
        EXPECT_STREQ(e.what(), "Tipo de documento informado inválido!");
    }
}

TEST(TFisValidador, FormatsByKind)
{
    struct Row
    {
        TFisValTipoDocto tipo;
        const char *documento;
        const char *complemento;
        const char *expected;
    };
    using T = TFisValTipoDocto;
    // Formatting starts from the cleaned text, so typed marks are replaced: 120.5825.198-0 becomes
    // 12058251980 and then 12.05825.198.0. Suframa and GTIN come out as bare digits.
    const Row rows[] = {
        {T::docCPF, "12345678909", "", "123.456.789-09"},
        {T::docCNPJ, "12345678000195", "", "12.345.678/0001-95"},
        {T::docInscEst, "110.042.490.114", "SP", "110.042.490.114"},
        {T::docNumCheque, "1234560", "", "123456-0"},
        {T::docPIS, "120.5825.198-0", "", "12.05825.198.0"},
        {T::docCEP, "01310-100", "", "01310-100"},
        {T::docSuframa, "100000002", "", "100000002"},
        {T::docCAEPF, "12345678901242", "", "123.456.789/012-42"},
        {T::docPlacaMercosul, "abc1d23", "", "ABC-1D23"},
        {T::docGTIN, " 789.1000.100103 ", "", "7891000100103"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.documento);
        TFisValidador v;
        v.setTipoDocto(row.tipo);
        v.setDocumento(row.documento);
        // Filled only for the state registration, whose layout differs from state to state.
        v.setComplemento(row.complemento);
        // Formatting needs no Validar before it.
        EXPECT_EQ(v.Formatar(), row.expected);
    }
}

TEST(TFisValidador, CpfAnswerAloneAgreesWithTheMessageOfTheCheck)
{
    // These rows ask that the two answers agree, not which answer it is. A slash is on the ignored
    // list and a comma is not, and -.-. is empty once cleaned.
    const char *const typed[] = {
        "123.456.789-09",
        "12345678909",
        "123.456.789-00",
        "111.111.111-11",
        "",
        "1234567890",
        "123456789090",
        " 123.456.789-09 ",
        "123 456 789 09",
        "abc.def.ghi-jk",
        "123.456.789/09",
        "123,456,789-09",
        "000.000.001-91",
        "１２３.456.789-09",
        "-.-.",
    };
    for (const char *documento : typed) {
        SCOPED_TRACE(documento);
        EXPECT_EQ(CPFValido(documento), ValidarCPF(documento).empty());
        // The short answer of a typed CPF is the message a validator object composes.
        TFisValidador validador;
        validador.setTipoDocto(TFisValTipoDocto::docCPF);
        validador.setIgnorarChar("./-");
        validador.setDocumento(documento);
        validador.Validar();
        EXPECT_EQ(ValidarCPF(documento), validador.MsgErro());
    }
    EXPECT_TRUE(CPFValido("123.456.789-09"));
    EXPECT_FALSE(CPFValido("123.456.789-00"));
    // Every check digit pair of a run of bases, typed plain, punctuated and padded, agrees.
    for (int base = 0; base < 3000; base += 7) {
        const std::string head = std::to_string(100000000 + base * 331).substr(0, 9);
        for (int tail = 0; tail < 100; ++tail) {
            // Without the leading zero a tail of 7 would leave the number one digit short and test
            // the length instead of the digits.
            const std::string dv = (tail < 10 ? "0" : "") + std::to_string(tail);
            for (const std::string &typed :
                 {head + dv,
                  head.substr(0, 3) + "." + head.substr(3, 3) + "." + head.substr(6) + "-" + dv,
                  " " + head + dv + " ", head.substr(0, 5) + " " + head.substr(5) + dv}) {
                // ASSERT stops at the first mismatch, which could otherwise repeat thousands of
                // times. For the head 100000000 the pair that fits is 19: 1*10 leaves 10 and gives
                // 1, then 1*11 + 1*2 = 13 leaves 2 and gives 9.
                ASSERT_EQ(CPFValido(typed), ValidarCPF(typed).empty()) << typed;
            }
        }
    }
}

TEST(TFisValidador, PlainRoutinesGiveEmptyOrMessage)
{
    EXPECT_EQ(ValidarCPF("123.456.789-09"), "");
    EXPECT_EQ(ValidarCPF(""), "CPF não pode ser vazio.");
    EXPECT_EQ(ValidarCNPJ("12.345.678/0001-95"), "");
    EXPECT_EQ(ValidarCNPJ("12345678000100"), "CNPJ inválido.");
    EXPECT_EQ(ValidarIE("110.042.490.114", "SP"), "");
    EXPECT_EQ(ValidarIE("110.042.490.114", ""), "Informe a UF no campo Complemento");
    // The first twelve digits weighted 1 and 3 in turn give 17 + 3*10 = 47, and 3 more reach the
    // next ten, so a final 3 holds and a final 4 does not.
    EXPECT_EQ(ValidarGTIN("7891000100103"), "");
    EXPECT_EQ(ValidarGTIN("7891000100104"), "Código GTIN inválido.");
    EXPECT_EQ(ValidarPrefixoGTIN("7891000100103"), "");
    // The third argument is the complement, here the state the CEP has to belong to.
    EXPECT_EQ(ValidarDocumento(TFisValTipoDocto::docCEP, "01310100", "RJ"),
              "CEP inválido para RJ !");

    // More than 11 digits is a CNPJ, otherwise a CPF.
    EXPECT_EQ(ValidarCNPJouCPF("12.345.678/0001-95"), "");
    EXPECT_EQ(ValidarCNPJouCPF("123.456.789-09"), "");
    EXPECT_EQ(ValidarCNPJouCPF("12.345.678/0001-00"), "CNPJ inválido.");
    EXPECT_EQ(ValidarCNPJouCPF("123.456.789-00"), "CPF inválido.");
    // Twelve digits already choose the CNPJ check, so the message speaks of 14 digits and not of
    // 11.
    EXPECT_EQ(ValidarCNPJouCPF("123456789012"), "CNPJ deve ter 14 dígitos. (Apenas números)");
}
