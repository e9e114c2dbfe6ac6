/*
 * Pins down the rules of the generic lookups between code texts and enumeration values, using a
 * small table built to make them visible. Reading and writing both scan the whole table and keep
 * the last match, so the order of rows decides between duplicates. The text comparison and number
 * parsing helpers are tested here too.
 */
#include "nfe/model/codes/conversion.h"

#include <gtest/gtest.h>

namespace kd::nfe::codes {
namespace {

enum class Cor { azul, verde, preto, branco };

// The fallback (first row) is not the enumeration's first value, "V" is listed twice and
// preto twice.
constexpr CodeEntry<Cor> CorTable[] = {
    {"P", Cor::preto}, {"V", Cor::verde}, {"A", Cor::azul}, {"v", Cor::branco}, {"N", Cor::preto},
};

TEST(CodeConversion, ReadingVisitsEveryRowAndTheLastMatchWins)
{
    bool ok = false;
    // "V" matches the second row and, ignoring case, also "v" in the fourth, so the later branco
    // wins over verde.
    EXPECT_EQ(StrToEnumerado(ok, "V", CorTable), Cor::branco);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToEnumerado(ok, "a", CorTable), Cor::azul);
    EXPECT_TRUE(ok);
}

TEST(CodeConversion, AnUnknownCodeGivesTheFirstRowsValueNotTheFirstOrdinal)
{
    // Starts as true, so the check proves that a failed lookup clears the flag.
    bool ok = true;
    EXPECT_EQ(StrToEnumerado(ok, "X", CorTable), Cor::preto);
    EXPECT_FALSE(ok);
    for (const char *code : {" A", "A ", "AA", ""}) {
        ok = true;
        EXPECT_EQ(StrToEnumerado(ok, code, CorTable), Cor::preto) << '"' << code << '"';
        EXPECT_FALSE(ok) << '"' << code << '"';
    }
}

TEST(CodeConversion, WritingGivesTheLastRowOfTheValueOrTheEmptyText)
{
    EXPECT_EQ(EnumeradoToStr(Cor::preto, CorTable), "N");
    EXPECT_EQ(EnumeradoToStr(Cor::verde, CorTable), "V");
    constexpr CodeEntry<Cor> semAzul[] = {{"P", Cor::preto}};
    EXPECT_EQ(EnumeradoToStr(Cor::azul, semAzul), "");
}

TEST(CodeConversion, IndexedTextsGoByOrdinal)
{
    constexpr std::string_view textos[] = {"a", "v", "p"};
    EXPECT_EQ(EnumeradoIndexadoToStr(Cor::verde, textos), "v");
    // branco has ordinal 3, one past the last of the three texts, and gives the empty text.
    EXPECT_EQ(EnumeradoIndexadoToStr(Cor::branco, textos), "");
}

TEST(CodeConversion, LetterCaseIsIgnoredForAsciiOnly)
{
    EXPECT_TRUE(sameText("60rep", "60REP"));
    EXPECT_FALSE(sameText("ção", "ÇÃO"));
    EXPECT_FALSE(sameText("1", "01"));
    EXPECT_EQ(upperAscii("nfe-ção"), "NFE-çãO");
}

TEST(CodeConversion, TextToIntAcceptsOnlyAWholeNumber)
{
    struct Case
    {
        const char *text;
        int expected;
    };
    // A leading space or sign is accepted, a trailing space is not. The last number does not fit
    // an int and gives the default, like any other unreadable text.
    const Case cases[] = {{"05", 5}, {"17", 17}, {" 3", 3}, {"-2", -2}, {"+4", 4},         {"", 0},
                          {"XX", 0}, {"3 ", 0},  {"2a", 0}, {"-", 0},   {"99999999999", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(textToInt(c.text, 0), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(textToInt("x", -1), -1);
}

} // namespace
} // namespace kd::nfe::codes
