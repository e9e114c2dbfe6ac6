#include <gtest/gtest.h>

#include <random>
#include <string>

#include "validators/tfisvalidador.h"
#include "validators_today.h"

// The one-pass CNPJ and state-registration checks answer, message for message, as the checks
// they replaced (kept frozen in bench/) over many generated numbers: digits of every length,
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
        ASSERT_EQ(kd::validators::ValidarCNPJ(typed), kd::bench::today::ValidarCNPJ(typed))
            << '"' << typed << '"';
        ASSERT_EQ(kd::validators::CNPJValido(typed), kd::bench::today::ValidarCNPJ(typed).empty())
            << '"' << typed << '"';
    }
    // Fourteen digits whose check digits fit, the zeros among them.
    for (const char *typed : {"11.222.333/0001-81", "00.000.000/0000-00", "00000000000000",
                              " 11222333000181 ", "11222333000181\t"}) {
        EXPECT_EQ(kd::validators::ValidarCNPJ(typed), kd::bench::today::ValidarCNPJ(typed))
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
        ASSERT_EQ(kd::validators::ValidarIE(typed, uf), kd::bench::today::ValidarIE(typed, uf))
            << '"' << typed << "\" " << uf;
    }
    for (const char *typed : {"ISENTO", " isento ", "P-01100424.3/002", "110.042.490.114"}) {
        EXPECT_EQ(kd::validators::ValidarIE(typed, "SP"), kd::bench::today::ValidarIE(typed, "SP"))
            << typed;
    }
}
