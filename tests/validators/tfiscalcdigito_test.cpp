/*
 * Exercises the weighted sum behind the check digits: each digit, taken from the right, is
 * multiplied by a running multiplier, and the formula turns the remainder of the sum into a digit.
 * The table test fills a calculator through its setters, calls Calcular and then reads sum,
 * remainder and digit; the free Modulo11 routine gives the digit alone, as text.
 */
#include <gtest/gtest.h>

#include "validators/tfiscalcdigito.h"

using namespace kd::validators;

namespace {

struct CalcRow
{
    const char *name;
    const char *documento;
    int inicial;
    // A final below the initial makes the series fall.
    int final_;
    // A value outside the series, 0 included, starts at the initial multiplier: 12 in a series of
    // 2 to 9 gives 1*2 + 1*3 = 5.
    int atual;
    TFisCalcDigFormula formula;
    int soma;
    int modulo;
    int digito;
};

} // namespace

TEST(TFisCalcDigito, CalculatesSumRemainderAndDigit)
{
    // Modulo 11 subtracts the remainder from 11, and a result of 10 or 11 becomes 0. The PIS form
    // also divides by 11: 6*2 = 12 leaves 1, so 0. Modulo 10 adds the digits of each product, so
    // 5*2 = 10 counts as 1. A non-digit still uses up a multiplier: 1A1 is 1*2 + 0*3 + 1*4 = 6.
    const CalcRow rows[] = {
        {"rising 2 to 11", "123456789", 2, 11, 0, TFisCalcDigFormula::frModulo11, 210, 1, 0},
        // The ninth digit from the right is weighted 2 again.
        {"series 2 to 9 restarts", "100000000", 2, 9, 0, TFisCalcDigFormula::frModulo11, 2, 2, 9},
        {"empty mod 11", "", 2, 9, 0, TFisCalcDigFormula::frModulo11, 0, 0, 0},
        {"empty mod 10 PIS", "", 2, 9, 0, TFisCalcDigFormula::frModulo10PIS, 0, 0, 0},
        {"empty mod 10", "", 2, 9, 0, TFisCalcDigFormula::frModulo10, 0, 0, 0},
        // Current multiplier 5: 1*5 + 1*6 = 11.
        {"atual within series", "11", 2, 9, 5, TFisCalcDigFormula::frModulo11, 11, 0, 0},
        {"atual outside series", "11", 2, 9, 12, TFisCalcDigFormula::frModulo11, 5, 5, 6},
        // Falling 2 to 1: 9*2 -> 1+8, 9*1, 9*2 -> 9: 27.
        {"falling mod 10", "999", 2, 1, 0, TFisCalcDigFormula::frModulo10, 27, 7, 3},
        {"non-digit counts 0", "1A1", 2, 9, 0, TFisCalcDigFormula::frModulo11, 6, 6, 5},
        {"PIS 11 minus remainder", "1", 2, 9, 0, TFisCalcDigFormula::frModulo10PIS, 2, 2, 9},
        {"PIS remainder 1", "000000006", 2, 9, 0, TFisCalcDigFormula::frModulo10PIS, 12, 1, 0},
        {"mod 10 remainder 0", "5", 2, 9, 0, TFisCalcDigFormula::frModulo10, 1, 1, 9},
    };
    for (const CalcRow &row : rows) {
        SCOPED_TRACE(row.name);
        TFisCalcDigito calc;
        calc.setDocumento(row.documento);
        calc.setMultiplicadorInicial(row.inicial);
        calc.setMultiplicadorFinal(row.final_);
        calc.setMultiplicadorAtual(row.atual);
        calc.setFormulaDigito(row.formula);
        calc.Calcular();
        EXPECT_EQ(calc.SomaDigitos(), row.soma);
        EXPECT_EQ(calc.ModuloFinal(), row.modulo);
        EXPECT_EQ(calc.DigitoFinal(), row.digito);
    }
}

TEST(TFisCalcDigito, StandardFormResetsSeriesAndKeepsDocument)
{
    TFisCalcDigito calc;
    calc.setDocumento("123");
    // Each setting is first moved off its standard value, so that the reset can be seen.
    calc.setMultiplicadorInicial(1);
    calc.setMultiplicadorFinal(18);
    calc.setMultiplicadorAtual(4);
    calc.setFormulaDigito(TFisCalcDigFormula::frModulo10);
    calc.CalculoPadrao();
    EXPECT_EQ(calc.Documento(), "123");
    EXPECT_EQ(calc.MultiplicadorInicial(), 2);
    EXPECT_EQ(calc.MultiplicadorFinal(), 9);
    EXPECT_EQ(calc.MultiplicadorAtual(), 0);
    EXPECT_EQ(calc.FormulaDigito(), TFisCalcDigFormula::frModulo11);
}

TEST(TFisCalcDigito, Modulo11RoutineGivesDigitText)
{
    EXPECT_EQ(Modulo11("123456789", 2, 11), "0");
    // 8*2 + 7*3 + ... + 1*9 = 156, remainder 2.
    EXPECT_EQ(Modulo11("12345678", 2, 9), "9");
    // Falling series 9 to 2 from the right: 8*9 + 7*8 + ... + 1*2 = 240, remainder 9.
    EXPECT_EQ(Modulo11("12345678", 9, 2), "2");
}
