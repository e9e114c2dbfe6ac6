#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "validators/formatting.h"
#include "validators/readablechecks.h"
#include "validators/tfisvalidador.h"

// The one-pass CNPJ and state-registration checks answer, message for message, as the checks
// they replaced (kept frozen beside them) over many generated numbers: digits of every length,
// the marks "./-" anywhere, a P, blanks, letters and every state.
namespace {

std::string generated(std::mt19937 &rng)
{
    static const char kPieces[] = "0123456789012345678901234567890123456789..//--P p\tA";
    std::uniform_int_distribution<std::size_t> length(0, 20);
    std::uniform_int_distribution<std::size_t> piece(0, sizeof kPieces - 2);
    std::string text(length(rng), '0');
    for (char &c : text)
        c = kPieces[piece(rng)];
    return text;
}

// Numbers that pass the first checks often enough: a number of exact digits with its marks.
std::string digitsWithMarks(std::mt19937 &rng, std::size_t digits)
{
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> mark(0, 9);
    std::string text;
    for (std::size_t i = 0; i < digits; ++i) {
        text += static_cast<char>('0' + digit(rng));
        const int m = mark(rng);
        if (m == 0)
            text += '.';
        else if (m == 1)
            text += '/';
        else if (m == 2)
            text += '-';
    }
    return text;
}

} // namespace

TEST(ValidatorsAgainstBefore, CnpjAnswersAsBefore)
{
    std::mt19937 rng(108);
    for (int i = 0; i < 200000; ++i) {
        const std::string typed = i % 2 ? generated(rng) : digitsWithMarks(rng, 12 + i % 5);
        ASSERT_EQ(kd::validators::ValidarCNPJ(typed), kd::validators::readable::ValidarCNPJ(typed))
            << '"' << typed << '"';
        ASSERT_EQ(kd::validators::CNPJValido(typed),
                  kd::validators::readable::ValidarCNPJ(typed).empty())
            << '"' << typed << '"';
    }
    // Fourteen digits whose check digits fit, the zeros among them.
    for (const char *typed : {"11.222.333/0001-81", "00.000.000/0000-00", "00000000000000",
                              " 11222333000181 ", "11222333000181\t"}) {
        EXPECT_EQ(kd::validators::ValidarCNPJ(typed), kd::validators::readable::ValidarCNPJ(typed))
            << typed;
    }
}

TEST(ValidatorsAgainstBefore, StateRegistrationAnswersAsBefore)
{
    static const char *const kUfs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES",
                                       "GO", "MA", "MT", "MS", "MG", "PA", "PB", "PR",
                                       "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC",
                                       "SP", "SE", "TO", "EX", "",   "sp", "XX"};
    std::mt19937 rng(1081);
    std::uniform_int_distribution<std::size_t> state(0, std::size(kUfs) - 1);
    for (int i = 0; i < 400000; ++i) {
        const std::string uf = kUfs[state(rng)];
        std::string typed = i % 3 ? digitsWithMarks(rng, 7 + i % 9) : generated(rng);
        if (i % 11 == 0)
            typed.insert(0, "P");
        ASSERT_EQ(kd::validators::ValidarIE(typed, uf),
                  kd::validators::readable::ValidarIE(typed, uf))
            << '"' << typed << "\" " << uf;
    }
    for (const char *typed : {"ISENTO", " isento ", "P-01100424.3/002", "110.042.490.114"}) {
        EXPECT_EQ(kd::validators::ValidarIE(typed, "SP"),
                  kd::validators::readable::ValidarIE(typed, "SP"))
            << typed;
    }
}

namespace {

// A state's number laid out: 'd' any figure, 'X' and 'Y' its check digits, anything else
// itself. Every case of every state, and the ranges where AP, GO, BA and MT change their rule.
struct Layout
{
    const char *uf;
    const char *layout;
};

constexpr Layout kLayouts[] = {
    {"AC", "01ddddddX"},    {"AC", "01dddddddddXY"},  {"AL", "24ddddddX"},
    {"AP", "0300ddddX"},    {"AP", "030170ddX"},      {"AP", "030190ddX"},
    {"AP", "03ddddddX"},    {"AM", "ddddddddX"},      {"BA", "dddddddYX"},
    {"BA", "ddddddYX"},     {"CE", "0dddddddX"},      {"DF", "07dddddddddXY"},
    {"ES", "ddddddddX"},    {"GO", "10ddddddX"},      {"GO", "1011ddddX"},
    {"GO", "15ddddddX"},    {"MA", "12ddddddX"},      {"MT", "ddddddddddX"},
    {"MT", "ddddddddX"},    {"MS", "28ddddddX"},      {"MG", "dddddddddddXY"},
    {"PA", "15ddddddX"},    {"PB", "16ddddddX"},      {"PR", "ddddddddXY"},
    {"PE", "dddddddXY"},    {"PE", "181ddddddddddX"}, {"PI", "19ddddddX"},
    {"RJ", "8ddddddX"},     {"RN", "20ddddddX"},      {"RN", "20dddddddX"},
    {"RS", "dddddddddX"},   {"RO", "3dddddddX"},      {"RO", "dddddddddddddX"},
    {"RR", "24ddddddX"},    {"SC", "ddddddddX"},      {"SE", "ddddddddX"},
    {"SP", "ddddddddXddY"}, {"SP", "PddddddddXddd"},  {"TO", "2901ddddddX"},
    {"TO", "ddddddddX"},
};

// The layout with its figures drawn and its check digits the ones the routine of before
// accepts, found by trying each; empty when a drawn figure already breaks the layout.
std::string validNumber(std::mt19937 &rng, const Layout &layout)
{
    std::uniform_int_distribution<int> figure(0, 9);
    std::string number = layout.layout;
    for (char &c : number) {
        if (c == 'd')
            c = static_cast<char>('0' + figure(rng));
    }
    const std::size_t x = number.find('X');
    const std::size_t y = number.find('Y');
    for (int tried = 0; tried < (y == std::string::npos ? 10 : 100); ++tried) {
        number[x] = static_cast<char>('0' + tried % 10);
        if (y != std::string::npos)
            number[y] = static_cast<char>('0' + tried / 10);
        if (kd::validators::readable::ValidarIE(number, layout.uf).empty())
            return number;
    }
    return {};
}

} // namespace

// Valid numbers of every case answer as before, and so do the same numbers punctuated, with a
// figure changed (bare and punctuated, a mark moved, added or typed as another), with a
// figure left out or one added: the check digits of every state's rule are computed, not
// only refused.
TEST(ValidatorsAgainstBefore, ValidNumbersOfEveryStateAndTheirMistypesAnswerAsBefore)
{
    std::mt19937 rng(1082);
    std::uniform_int_distribution<int> figure(0, 9);
    for (const Layout &layout : kLayouts) {
        int valid = 0;
        for (int i = 0; i < 400; ++i) {
            const std::string number = validNumber(rng, layout);
            if (number.empty())
                continue;
            ++valid;
            std::vector<std::string> typed = {number,
                                              kd::validators::FormatarIE(number, layout.uf)};
            for (std::size_t at = 0; at < number.size(); ++at) {
                std::string changed = number;
                changed[at] = changed[at] == '9' ? '0' : static_cast<char>(changed[at] + 1);
                typed.push_back(changed);
                // Punctuated as the registers show it, a mark moved or one too many.
                const std::string shown = kd::validators::FormatarIE(changed, layout.uf);
                typed.push_back(shown);
                if (const std::size_t mark = shown.find_first_of("./-");
                    mark != std::string::npos && mark + 1 < shown.size()) {
                    std::string moved = shown;
                    std::swap(moved[mark], moved[mark + 1]);
                    typed.push_back(moved);
                    typed.push_back(shown.substr(0, at) + '.' + shown.substr(at));
                    // Each mark typed as another of the three.
                    std::string otherMarks = shown;
                    for (char &c : otherMarks)
                        c = c == '.' ? '-' : c == '-' ? '/' : c == '/' ? '.' : c;
                    typed.push_back(otherMarks);
                }
            }
            std::string shorter = number;
            shorter.erase(static_cast<std::size_t>(i) % number.size(), 1);
            typed.push_back(shorter);
            typed.push_back(number + static_cast<char>('0' + figure(rng)));
            for (const std::string &t : typed) {
                ASSERT_EQ(kd::validators::ValidarIE(t, layout.uf),
                          kd::validators::readable::ValidarIE(t, layout.uf))
                    << '"' << t << "\" " << layout.uf;
            }
        }
        EXPECT_GT(valid, 0) << layout.uf << ' ' << layout.layout;
    }
}
