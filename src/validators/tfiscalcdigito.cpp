#include "validators/tfiscalcdigito.h"

namespace kd::validators {

void TFisCalcDigito::CalculoPadrao()
{
    m_multiplicadorInicial = 2;
    m_multiplicadorFinal = 9;
    m_multiplicadorAtual = 0;
    m_formula = TFisCalcDigFormula::frModulo11;
}

void TFisCalcDigito::Calcular()
{
    m_somaDigitos = 0;
    m_digitoFinal = 0;
    m_moduloFinal = 0;

    const bool rising = m_multiplicadorFinal >= m_multiplicadorInicial;
    int multiplier = m_multiplicadorInicial;
    if (m_multiplicadorAtual >= m_multiplicadorInicial
        && m_multiplicadorAtual <= m_multiplicadorFinal)
        multiplier = m_multiplicadorAtual;

    for (auto it = m_documento.rbegin(); it != m_documento.rend(); ++it) {
        // A character that is not a digit counts as 0 but still takes its multiplier.
        const int value = (*it >= '0' && *it <= '9') ? *it - '0' : 0;
        int product = value * multiplier;
        if (m_formula == TFisCalcDigFormula::frModulo10 && product > 9) {
            // The first two digits of the product's decimal form, added.
            while (product >= 100)
                product /= 10;
            product = product / 10 + product % 10;
        }
        m_somaDigitos += product;

        if (rising) {
            if (++multiplier > m_multiplicadorFinal)
                multiplier = m_multiplicadorInicial;
        } else {
            if (--multiplier < m_multiplicadorFinal)
                multiplier = m_multiplicadorInicial;
        }
    }

    switch (m_formula) {
    case TFisCalcDigFormula::frModulo11:
        m_moduloFinal = m_somaDigitos % 11;
        m_digitoFinal = m_moduloFinal <= 1 ? 0 : 11 - m_moduloFinal;
        break;
    case TFisCalcDigFormula::frModulo10PIS:
        m_moduloFinal = m_somaDigitos % 11;
        m_digitoFinal = 11 - m_moduloFinal > 9 ? 0 : 11 - m_moduloFinal;
        break;
    case TFisCalcDigFormula::frModulo10:
        m_moduloFinal = m_somaDigitos % 10;
        m_digitoFinal = 10 - m_moduloFinal > 9 ? 0 : 10 - m_moduloFinal;
        break;
    }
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
