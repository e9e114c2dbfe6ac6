/*
 * Computes a check digit from the weighted sum of a text's characters, reduced modulo 11 or 10.
 * The arithmetic sits in detail::calculate, which keeps no state; Calcular passes it the object's
 * settings and stores the sum, remainder and digit for the getters. Modulo11 runs the same path on
 * a temporary object.
 */
#include "validators/tfiscalcdigito.h"

namespace kd::validators {

void TFisCalcDigito::CalculoPadrao()
{
    // Only the settings change here; Calcular must still run to refresh the results. The 0 lies
    // below the series, so counting starts at 2.
    m_multiplicadorInicial = 2;
    m_multiplicadorFinal = 9;
    m_multiplicadorAtual = 0;
    m_formula = TFisCalcDigFormula::frModulo11;
}

void TFisCalcDigito::Calcular()
{
    const detail::CheckDigit result = detail::calculate(m_documento, m_multiplicadorInicial,
                                                        m_multiplicadorFinal, m_multiplicadorAtual,
                                                        m_formula);
    m_somaDigitos = result.soma;
    m_moduloFinal = result.modulo;
    m_digitoFinal = result.digito;
}

detail::CheckDigit detail::calculate(std::string_view documento, int multiplicadorInicial,
                                     int multiplicadorFinal, int multiplicadorAtual,
                                     TFisCalcDigFormula formula)
{
    CheckDigit result;
    // Equal bounds count as rising, and every character then gets the same multiplier.
    const bool rising = multiplicadorFinal >= multiplicadorInicial;
    int multiplier = multiplicadorInicial;
    // In a series of 2 to 9, a value of 5 weights the rightmost character by 5, and after 9 the
    // series resumes at 2.
    if (multiplicadorAtual >= multiplicadorInicial && multiplicadorAtual <= multiplicadorFinal)
        multiplier = multiplicadorAtual;

    for (auto it = documento.rbegin(); it != documento.rend(); ++it) {
        // A character that is not a digit counts as 0 but still takes its multiplier.
        const int value = (*it >= '0' && *it <= '9') ? *it - '0' : 0;
        int product = value * multiplier;
        if (formula == TFisCalcDigFormula::frModulo10 && product > 9) {
            // The first two digits of the product's decimal form, added.
            while (product >= 100)
                product /= 10;
            product = product / 10 + product % 10;
        }
        result.soma += product;

        if (rising) {
            if (++multiplier > multiplicadorFinal)
                multiplier = multiplicadorInicial;
        } else {
            if (--multiplier < multiplicadorFinal)
                multiplier = multiplicadorInicial;
        }
    }

    switch (formula) {
    case TFisCalcDigFormula::frModulo11:
        result.modulo = result.soma % 11;
        // Remainders 0 and 1 would give 11 and 10, which are not single digits. "123" with 2 to 9
        // sums to 6 + 6 + 4 = 16, remainder 5, digit 6.
        result.digito = result.modulo <= 1 ? 0 : 11 - result.modulo;
        break;
    case TFisCalcDigFormula::frModulo10PIS:
        // This formula also divides by 11, and for the same sum it gives the same digit as
        // frModulo11.
        result.modulo = result.soma % 11;
        result.digito = 11 - result.modulo > 9 ? 0 : 11 - result.modulo;
        break;
    case TFisCalcDigFormula::frModulo10:
        result.modulo = result.soma % 10;
        // Only remainder 0 reaches 10 and becomes 0, so an empty text yields 0.
        result.digito = 10 - result.modulo > 9 ? 0 : 10 - result.modulo;
        break;
    }
    return result;
}

std::string Modulo11(const std::string &documento, int multiplicadorInicial,
                     int multiplicadorFinal)
{
    TFisCalcDigito calc;
    calc.setDocumento(documento);
    calc.setMultiplicadorInicial(multiplicadorInicial);
    calc.setMultiplicadorFinal(multiplicadorFinal);
    calc.setMultiplicadorAtual(0);
    calc.setFormulaDigito(TFisCalcDigFormula::frModulo11);
    calc.Calcular();
    return std::to_string(calc.DigitoFinal());
}

} // namespace kd::validators
