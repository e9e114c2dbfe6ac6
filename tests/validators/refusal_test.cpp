/*
 * Checks that a refusal built from pieces behaves as one string, first on a Refusal built by hand
 * and then on those ValidarIE returns. The state registration rows pair a number and a state with
 * the full message, where an empty message stands for acceptance, so both outcomes take the same
 * path through the loop. Expected texts are written out whole, so a lost piece or a changed space
 * fails the test.
 */
#include <gtest/gtest.h>

#include <string>

#include "validators/refusal.h"
#include "validators/tfisvalidador.h"

using kd::validators::Refusal;
using kd::validators::ValidarIE;

// A refusal kept as pieces reads, compares and converts as the one text it stands for.
TEST(Refusal, PiecesReadAsTheirWholeText)
{
    const Refusal refusal("Esperado 9 caracteres, digitados ", 12, " caracteres.");
    const std::string whole = "Esperado 9 caracteres, digitados 12 caracteres.";
    EXPECT_FALSE(refusal.empty());
    EXPECT_EQ(refusal.text(), whole);
    EXPECT_EQ(std::string(refusal), whole);
    EXPECT_TRUE(refusal == whole);
    // Texts that share some piece but are not it.
    for (const char *other : {"Esperado 9 caracteres, digitados 13 caracteres.",
                              "Esperado 9 caracteres, digitados 12 caracteres",
                              "Esperado 9 caracteres, digitados 1 caracteres.",
                              "Esperado 9 caracteres, digitados 12 caracteres.!", ""}) {
        // The third text holds 1 where the refusal holds 12, so a comparison that stopped within
        // the number would accept it.
        SCOPED_TRACE(other);
        EXPECT_FALSE(refusal == std::string(other));
    }
    EXPECT_TRUE(Refusal() == std::string());
    EXPECT_TRUE(Refusal().empty());
    EXPECT_FALSE(Refusal() == std::string("x"));
}

TEST(Refusal, StateRegistrationRefusalsOfEveryKindReadWhole)
{
    struct Row
    {
        const char *name;
        const char *numero;
        const char *uf;
        const char *message;
    };
    // Punctuation is not counted: 99999993-0 has nine digits, hence the 9 in its message against
    // the 8 expected.
    const Row rows[] = {
        {"valid", "110.042.490.114", "SP", ""},
        {"wrong digit", "110.042.490.115", "SP",
         "Insc.Estadual inválida para SP Dígito verificador inválido."},
        {"wrong length", "99999993-0", "RJ",
         "Insc.Estadual inválida para RJ Tamanho inválido: Esperado 8 caracteres, mas foram "
         "digitados somente 9 caracteres."},
        {"state of no rule", "123456789", "EX",
         "Insc.Estadual inválida para EX Tamanho inválido: Esperado 0 caracteres, mas foram "
         "digitados somente 9 caracteres."},
        {"exempt without a state", "ISENTO", "", ""},
        {"unknown state", "110042490114", "XX", "UF inválido: XX"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Refusal refusal = ValidarIE(row.numero, row.uf);
        EXPECT_EQ(refusal.empty(), std::string(row.message).empty());
        EXPECT_EQ(refusal.text(), row.message);
        // Converted as a temporary, as the registers show it.
        const std::string shown = ValidarIE(row.numero, row.uf);
        EXPECT_EQ(shown, row.message);
    }
}
