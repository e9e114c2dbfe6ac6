/*
 * Compares the display form of document numbers, postcodes, state registrations and phones with
 * fixed texts. Each row calls a formatting function while the table is being built, and expectRows
 * then compares the finished results. The formatters do not check digits; the rows fix how they
 * treat values that are short, long, empty or already punctuated, which differs from one kind to
 * another.
 */
#include <gtest/gtest.h>

#include "validators/formatting.h"

using namespace kd::validators;

namespace {

// The result is held as a string of its own, because it is produced before the comparison and must
// outlive the call that made it.
struct FormatRow
{
    const char *name;
    std::string actual;
    const char *expected;
};

// An exception from a formatter would come before this loop, so the row's name appears only on
// failed comparisons.
void expectRows(std::initializer_list<FormatRow> rows)
{
    for (const FormatRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.actual, row.expected);
    }
}

} // namespace

// Each star takes one character, matched from the right: "45" in "**-***" gives 00-045, and
// "9912345" loses its leading 99. Characters are counted, not bytes, or the two-byte letters of
// "ção" in UTF-8 would be split.
TEST(Formatting, MaskFillsFromTheRight)
{
    expectRows({
        {"exact", FormatarMascaraNumerica("12345", "**-***"), "12-345"},
        {"short value gets zeros", FormatarMascaraNumerica("45", "**-***"), "00-045"},
        {"long value keeps its right end", FormatarMascaraNumerica("9912345", "**-***"), "12-345"},
        {"value trimmed", FormatarMascaraNumerica("  12 ", "(**)"), "(12)"},
        {"no places", FormatarMascaraNumerica("12", "--"), "--"},
        {"whole characters", FormatarMascaraNumerica("ção", "*-**"), "ç-ão"},
    });
}

// Unlike the bare mask, CNPJ cuts an overlong number at its right end, so fifteen figures keep the
// first fourteen. FormatarCNPJouCPF uses the CNPJ form only from fourteen figures: thirteen are
// cut to the first eleven and shown as a CPF. It leaves an empty value empty, where FormatarCNPJ
// shows zeros.
TEST(Formatting, DocumentNumbers)
{
    expectRows({
        {"cpf zero-filled", FormatarCPF("1234567890"), "012.345.678-90"},
        {"cpf punctuated", FormatarCPF("123.456.789-09"), "123.456.789-09"},
        {"cnpj of 15 digits", FormatarCNPJ("123456780001951"), "12.345.678/0001-95"},
        {"cnpj empty", FormatarCNPJ(""), "00.000.000/0000-00"},
        {"caepf", FormatarCAEPF("12345678901242"), "123.456.789/012-42"},
        {"cnpj or cpf empty", FormatarCNPJouCPF("-./"), ""},
        {"cnpj or cpf 14", FormatarCNPJouCPF("12345678000195"), "12.345.678/0001-95"},
        {"cnpj or cpf 13", FormatarCNPJouCPF("1234567800019"), "123.456.780-00"},
        {"cnpj or cpf 9", FormatarCNPJouCPF("123456789"), "001.234.567-89"},
        {"cheque", FormatarCheque(" 34560 "), "003456-0"},
        {"pis", FormatarPIS("12058251980"), "12.05825.198.0"},
        {"suframa", FormatarSUFRAMA(" 100-000002"), " 100-000002"},
        {"plate", FormatarPlaca(" abc1d23 "), "ABC-1D23"},
        {"short plate", FormatarPlaca("ab"), "AB-"},
    });
}

// Up to five figures are taken as the part before the hyphen: "1234" is filled to 01234 and then
// gets 000. Seven figures have lost a leading zero instead, as happens when a postcode is kept as
// an integer.
TEST(Formatting, Postcodes)
{
    expectRows({
        {"five digits are a city prefix", FormatarCEP("12345"), "12345-000"},
        {"four digits", FormatarCEP("1234"), "01234-000"},
        {"seven digits", FormatarCEP("1234567"), "01234-567"},
        {"punctuated", FormatarCEP("01310-100"), "01310-100"},
        {"nine digits cut", FormatarCEP("013101009"), "01310-100"},
        {"empty", FormatarCEP(""), "00000-000"},
        {"integer", FormatarCEP(1310100LL), "01310-100"},
        {"integer city prefix", FormatarCEP(12345LL), "12345-000"},
    });
}

// Where a state has two forms, the count of figures picks the mask, and punctuation must not be
// counted: "20.040.040-1" has twelve characters but nine figures, so it keeps the short RN form.
TEST(Formatting, StateRegistrations)
{
    expectRows({
        {"SP", FormatarIE("110042490114", "SP"), "110.042.490.114"},
        {"SP rural", FormatarIE("P011004243002", "SP"), "P-01100424.3/002"},
        {"SP rural punctuated", FormatarIE("P-01100424.3/002", "sp"), "P-01100424.3/002"},
        {"MG", FormatarIE("0623079040081", "MG"), "062.307.904/0081"},
        {"AC", FormatarIE("0100482300112", "AC"), "01.004.823/001-12"},
        {"BA", FormatarIE("61234557", "BA"), "0612345-57"},
        {"PE long", FormatarIE("18100100000049", "PE"), "18.1.001.0000004-9"},
        {"PE short", FormatarIE("032141840", "PE"), "0321418-40"},
        {"RN long", FormatarIE("2000400400", "RN"), "20.0.040.040-0"},
        {"RN short", FormatarIE("200400401", "RN"), "20.040.040-1"},
        // A number already punctuated keeps its form.
        {"RN short punctuated", FormatarIE("20.040.040-1", "RN"), "20.040.040-1"},
        {"TO long punctuated", FormatarIE("29.01.022783-6", "TO"), "29.01.022783-6"},
        {"RO long", FormatarIE("00000000625213", "RO"), "0000000062521-3"},
        {"RO short", FormatarIE("101625213", "RO"), "101.62521-3"},
        {"longer than the mask keeps the right end", FormatarIE("99110042490114", "SP"),
         "110.042.490.114"},
        {"exempt unchanged", FormatarIE(" isento ", "SP"), " isento "},
        {"unknown UF", FormatarIE("12345", "EX"), "12345"},
    });
    // The P needs figures after it to select the rural mask; alone it gets the ordinary one. An
    // unknown state gets one star per character, which leaves the number unchanged.
    EXPECT_EQ(MascaraIE("P0110042430", "SP"), "*-********.*/***");
    EXPECT_EQ(MascaraIE("P", "SP"), "***.***.***.***");
    EXPECT_EQ(MascaraIE("12345678901", "to"), "**.**.******-*");
    EXPECT_EQ(MascaraIE("1234", "XX"), "****");
}

// The second argument is the area code used when the number has none. Leading zeros are dropped
// except for 0800, and zeros after the country code go too. A value with no figure other than zero
// gives an empty text, even with a default area code.
TEST(Formatting, Phones)
{
    expectRows({
        {"toll-free", FormatarFone("08001234567", ""), "0800-123-4567"},
        {"area code", FormatarFone("1134567890", ""), "(11)3456-7890"},
        {"leading zero dropped", FormatarFone("011 3456-7890", ""), "(11)3456-7890"},
        {"default area code", FormatarFone("34567890", "11"), "(11)3456-7890"},
        {"default area code for a mobile", FormatarFone("987654321", "21"), "(21)98765-4321"},
        {"no default", FormatarFone("34567890", ""), "3456-7890"},
        {"nine digits", FormatarFone("987654321", ""), "98765-4321"},
        {"mobile", FormatarFone("(11) 98765-4321", ""), "(11)98765-4321"},
        {"international", FormatarFone("551134567890", ""), "+55(11)3456-7890"},
        {"international mobile", FormatarFone("5511987654321", ""), "+55(11)98765-4321"},
        {"zeros after country code", FormatarFone("55011987654321", ""), "+55(11)98765-4321"},
        {"short", FormatarFone("1234", ""), "0000-1234"},
        {"only zeros", FormatarFone("000", "11"), ""},
        {"no digits", FormatarFone("--", "11"), ""},
    });
}
