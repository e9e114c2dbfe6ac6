/*
 * Runs state registration numbers through a fresh validator for each check and compares
 * acceptance, exact message, cleaned number and calculated digit. Rows go from the tables into
 * validate, which takes the number before the state, although the tables list the state first. The
 * accepting table is broad, the refusing one also fixes which check speaks first, and the last two
 * tests cover zero-filling and states whose digit rule depends on the number itself.
 */
#include <gtest/gtest.h>

#include "validatorrun.h"

using namespace kd::validators;
using kd::validators::test::Options;
using kd::validators::test::validate;

namespace {

struct IeRow
{
    const char *uf;
    const char *numero;
};

struct IeFailRow
{
    const char *name;
    const char *uf;
    const char *numero;
    // Initialised by position: {true, false} asks for zero-filling, {false, true} for the
    // calculated digit in the message, and {} leaves both off.
    Options options;
    const char *msgErro;
};

} // namespace

TEST(StateRegistration, AcceptsValidNumbersOfEveryState)
{
    // Some states take more than one length, and each needs its own row: RO appears with 9 and 14
    // digits, RN with 9 and 10, PE with 9 and 14.
    const IeRow rows[] = {
        {"SP", "110.042.490.114"},
        {"SP", "P-01100424.3/002"},
        {"MG", "062.307.904/0081"},
        {"BA", "123456-63"},
        {"BA", "612345-57"},
        {"RJ", "99.999.99-3"},
        {"GO", "10.987.654-7"},
        {"AC", "0100482300112"},
        {"DF", "0734567890103"},
        {"PR", "123.45678-50"},
        {"PE", "0321418-40"},
        {"PE", "18.1.001.0000004-9"},
        {"RN", "20.040.040-1"},
        {"RN", "20.0.040.040-0"},
        {"RS", "224/3658792"},
        {"RO", "101.62521-3"},
        {"RO", "0000000062521-3"},
        {"RR", "24006628-1"},
        {"TO", "29010227836"},
        // States without an example above, each with a number of the usual published form.
        {"AL", "240000048"},
        {"AL", "241234565"},
        {"AM", "041234561"},
        {"CE", "060000015"},
        {"ES", "082043540"},
        {"MA", "120000385"},
        {"MT", "00130000019"},
        {"MT", "130000019"},
        {"MS", "283123451"},
        {"PA", "159999995"},
        {"PB", "160000017"},
        {"PI", "193016567"},
        {"SC", "251040020"},
        {"SE", "271234563"},
        {"AP", "030123459"},
        {"AP", "030200008"},
        {"BA", "12345663"},
        {"GO", "102000000"},
        {"mg", "isento"},
        {"MG", " Isento "},
        {"", "ISENTO"},
        {"SP", "p-01100424.3/002"},
    };
    // The exempt word does not depend on a usable state: it passes with an empty one and with mg
    // in lower case, while an ordinary number is refused with an empty state or with sp in lower
    // case.
    for (const IeRow &row : rows) {
        SCOPED_TRACE(std::string(row.uf) + " " + row.numero);
        const auto out = validate(TFisValTipoDocto::docInscEst, row.numero, row.uf);
        EXPECT_TRUE(out.valid);
        EXPECT_EQ(out.msgErro, "");
    }
}

TEST(StateRegistration, RefusesWithExactMessages)
{
    // A P in first place gets past the character check and is then judged by the state's own rule,
    // while one in second place is refused at once. With zero-filling, MG turns the nine
    // characters P62307904 into 0000P62307904, so the P is reported at digit 5 rather than 1.
    const IeFailRow rows[] = {
        {"no complement", "", "110042490114", {}, "Informe a UF no campo Complemento"},
        {"unknown UF", "XX", "110042490114", {}, "UF inválido: XX"},
        {"UF not upper-cased", "sp", "110042490114", {}, "UF inválido: sp"},
        {"UF list fragment", "AC,AL", "110042490114", {}, "UF inválido: AC,AL"},
        {"letter inside", "SP", "1100424901A4", {}, "Caracteres inválidos na Inscrição Estadual"},
        {"P outside first place",
         "SP",
         "1P0042490114",
         {},
         "Caracteres inválidos na Inscrição Estadual"},
        {"colon inside", "SP", "11004249011:", {}, "Caracteres inválidos na Inscrição Estadual"},
        {"P moved by the zeros",
         "MG",
         "P62307904",
         {true, false},
         "Insc.Estadual inválida para MG Dígito 5 deveria ser 0-9 "},
        {"P against a list",
         "RJ",
         "P1234567",
         {},
         "Insc.Estadual inválida para RJ Dígito 1 deveria ser 1,7,8,9 "},
        {"abroad",
         "EX",
         "123",
         {},
         "Insc.Estadual inválida para EX Tamanho inválido: Esperado 0 caracteres, mas foram "
         "digitados somente 3 caracteres."},
        {"AC eleven digits",
         "AC",
         "01004823001",
         {},
         "Insc.Estadual inválida para AC Tamanho inválido: Esperado 13 caracteres, mas foram "
         "digitados somente 11 caracteres."},
        {"AC twelve digits",
         "AC",
         "010048230011",
         {},
         "Insc.Estadual inválida para AC Tamanho inválido: Esperado 13 caracteres, mas foram "
         "digitados somente 12 caracteres."},
        {"DF second digit",
         "DF",
         "0634567890103",
         {},
         "Insc.Estadual inválida para DF Dígito 2 deveria ser 7,8 "},
        {"GO first digit",
         "GO",
         "209876547",
         {},
         "Insc.Estadual inválida para GO Dígito 1 deveria ser 1 "},
        {"PE third digit",
         "PE",
         "18000100000049",
         {},
         "Insc.Estadual inválida para PE Dígito 3 deveria ser 1-9 "},
        {"P for another state",
         "MG",
         "P623079040081",
         {},
         "Insc.Estadual inválida para MG Dígito 1 deveria ser 0-9 "},
        {"SP wrong first digit",
         "SP",
         "110042491114",
         {},
         "Insc.Estadual inválida para SP Dígito verificador inválido."},
        {"SP wrong second digit shown",
         "SP",
         "110042490115",
         {false, true},
         "Insc.Estadual inválida para SP Dígito verificador inválido... Calculado: 4"},
        {"MG wrong first digit shown",
         "MG",
         "0623079040091",
         {false, true},
         "Insc.Estadual inválida para MG Dígito verificador inválido... Calculado: 8"},
        {"RR modulus 9",
         "RR",
         "240066282",
         {false, true},
         "Insc.Estadual inválida para RR Dígito verificador inválido... Calculado: 1"},
        {"RJ too long",
         "RJ",
         "999999930",
         {},
         "Insc.Estadual inválida para RJ Tamanho inválido: Esperado 8 caracteres, mas foram "
         "digitados somente 9 caracteres."},
    };
    for (const IeFailRow &row : rows) {
        SCOPED_TRACE(row.name);
        // The digit shown may be either one of a pair: SP shows 4 for a number ending in 115,
        // where the last digit is wrong, and MG shows 8 for one ending in 91, where the digit
        // before the last is wrong.
        const auto out = validate(TFisValTipoDocto::docInscEst, row.numero, row.uf, row.options);
        EXPECT_FALSE(out.valid);
        EXPECT_EQ(out.msgErro, row.msgErro);
    }
}

TEST(StateRegistration, ZeroFillsShortFormsAndOnRequest)
{
    // BA and MT bring their short forms to full length whatever AjustarTamanho says.
    auto out = validate(TFisValTipoDocto::docInscEst, "12345663", "BA");
    EXPECT_TRUE(out.valid);
    EXPECT_EQ(out.doctoValidado, "012345663");
    out = validate(TFisValTipoDocto::docInscEst, "130000019", "MT");
    EXPECT_TRUE(out.valid);
    EXPECT_EQ(out.doctoValidado, "00130000019");

    // Other states only with AjustarTamanho; the case is still chosen by the typed length.
    out = validate(TFisValTipoDocto::docInscEst, "6252-13", "RO");
    // Cleaned, the number is 625213, six digits. On request eight zeros bring it to fourteen, and
    // its final 3 holds.
    EXPECT_FALSE(out.valid);
    out = validate(TFisValTipoDocto::docInscEst, "6252-13", "RO", {true, false});
    EXPECT_TRUE(out.valid);
    EXPECT_EQ(out.doctoValidado, "00000000625213");
    out = validate(TFisValTipoDocto::docInscEst, "4006628-1", "RR", {true, false});
    // Filling moves the digits one place: 40066281 becomes 040066281, so the new leading 0 breaks
    // the rule that wants a 2 there. The filled form is kept even though it is refused.
    EXPECT_EQ(out.msgErro, "Insc.Estadual inválida para RR Dígito 1 deveria ser 2 ");
    EXPECT_EQ(out.doctoValidado, "040066281");
}

TEST(StateRegistration, StateRangesChangeTheDigit)
{
    struct Row
    {
        const char *name;
        const char *uf;
        const char *numero;
        // The digit expected in digitoCalculado, which need not be the last one typed: for BA
        // 012345663 it is 6, the eighth digit, while the number ends in 3.
        const char *digit;
    };
    // With weights 9 down to 2 on the first eight digits, AP 030000020 gives 3*8 + 2*2 = 28, plus
    // 5 is 33, remainder 0 and so 11, which becomes 0. AP 030170071 gives 79, plus 9 is 88, again
    // 11, but here it becomes 1.
    const Row rows[] = {
        // AP below the first range adds 5 and a result of 11 gives 0.
        {"AP low", "AP", "030000020", "0"},
        // AP within the range adds 9 and a result of 11 gives 1.
        {"AP range", "AP", "030170071", "1"},
        // AP from 030190230 on: nothing added.
        {"AP high", "AP", "030200008", "8"},
        // GO inside its range: remainder 1 gives 1; outside 0.
        {"GO range", "GO", "101031051", "1"},
        {"GO outside", "GO", "102000000", "0"},
        // BA modulus 10 for a second character 1, 11 for 6.
        {"BA modulus 10", "BA", "012345663", "6"},
        {"BA modulus 11", "BA", "061234557", "5"},
    };
    // AP 030200008 gives 3*8 + 2*6 = 36, remainder 3, so 8. The two GO sums are 45 and 23: both
    // leave 1, and the range alone decides between 1 and 0.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto out = validate(TFisValTipoDocto::docInscEst, row.numero, row.uf);
        EXPECT_TRUE(out.valid) << out.msgErro;
        EXPECT_EQ(out.digitoCalculado, row.digit);
    }
    // The same digits outside the AP range would need another check digit.
    EXPECT_FALSE(validate(TFisValTipoDocto::docInscEst, "030000021", "AP").valid);
    // GO 102000000 passed above; a final 1 would fit only under the rule for the inner range.
    EXPECT_FALSE(validate(TFisValTipoDocto::docInscEst, "102000001", "GO").valid);
}
