#pragma once

#include <string>
#include <string_view>

namespace kd::validators {

enum class TFisCalcDigFormula { frModulo11, frModulo10PIS, frModulo10 };

// Weighted modulus-11 / modulus-10 check digit of a string of digits. The multipliers run
// from MultiplicadorInicial at the rightmost digit towards MultiplicadorFinal (rising or
// falling) and then start again. Results stay until the next Calcular.
class TFisCalcDigito
{
public:
    TFisCalcDigito() = default;

    const std::string &Documento() const { return m_documento; }
    void setDocumento(const std::string &documento) { m_documento = documento; }
    int MultiplicadorInicial() const { return m_multiplicadorInicial; }
    void setMultiplicadorInicial(int value) { m_multiplicadorInicial = value; }
    int MultiplicadorFinal() const { return m_multiplicadorFinal; }
    void setMultiplicadorFinal(int value) { m_multiplicadorFinal = value; }
    // Optional first multiplier; used only when it lies within the series.
    int MultiplicadorAtual() const { return m_multiplicadorAtual; }
    void setMultiplicadorAtual(int value) { m_multiplicadorAtual = value; }
    TFisCalcDigFormula FormulaDigito() const { return m_formula; }
    void setFormulaDigito(TFisCalcDigFormula formula) { m_formula = formula; }

    int SomaDigitos() const { return m_somaDigitos; }
    int ModuloFinal() const { return m_moduloFinal; }
    int DigitoFinal() const { return m_digitoFinal; }

    // The standard series 2 to 9 under modulus 11; Documento is kept.
    void CalculoPadrao();
    void Calcular();

private:
    std::string m_documento;
    int m_multiplicadorInicial = 2;
    int m_multiplicadorFinal = 9;
    int m_multiplicadorAtual = 0;
    int m_somaDigitos = 0;
    int m_moduloFinal = 0;
    int m_digitoFinal = 0;
    TFisCalcDigFormula m_formula = TFisCalcDigFormula::frModulo11;
};

namespace detail {

struct CheckDigit
{
    int soma = 0;
    int modulo = 0;
    int digito = 0;
};

// What Calcular computes, for a text the caller keeps (the checks that must not allocate).
CheckDigit calculate(std::string_view documento, int multiplicadorInicial, int multiplicadorFinal,
                     int multiplicadorAtual, TFisCalcDigFormula formula);

} // namespace detail

// The modulus-11 check digit of documento with the given series, as decimal text.
std::string Modulo11(const std::string &documento, int multiplicadorInicial,
                     int multiplicadorFinal);

} // namespace kd::validators
