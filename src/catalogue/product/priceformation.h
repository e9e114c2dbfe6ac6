#pragma once

// The price-formation sheet of a product (c000026) and the register's calculations on it,
// as plain functions over a value: no database, no widget. Percentages (names ending in P)
// are of the invoice value on the buying side and of the sale price in fromNewCost.
//
// The calculations that divide answer false and leave the sheet untouched when the
// divisor is zero (or would give a sale price of zero or less), so that no infinite or
// undefined value is ever stored.

#include <QString>
#include <QVariantMap>

#include <optional>

namespace kd::catalogue {

struct PriceFormation
{
    double valorUltimaCompra = 0.0;
    double icmsEntradaP = 0.0;
    double icmsEntrada = 0.0;
    double desconto = 0.0;
    double frete = 0.0;
    double ipiP = 0.0;
    double ipi = 0.0;
    double seguro = 0.0;
    double outrasDespesas = 0.0;
    double custoCompra = 0.0;
    double icmsSaidaP = 0.0;
    double icmsSaida = 0.0;
    double pisP = 0.0;
    double pis = 0.0;
    double cofinsP = 0.0;
    double cofins = 0.0;
    double contribuicaoSocialP = 0.0;
    double contribuicaoSocial = 0.0;
    double custoOperacionalP = 0.0;
    double custoOperacional = 0.0;
    double comissaoP = 0.0;
    double comissao = 0.0;
    double totalCustoP = 0.0;
    double totalCusto = 0.0;
    double lucroP = 0.0;
    double lucro = 0.0;
    double precoVenda = 0.0;
    double novoPrecoVenda = 0.0;
    double novoPrecoCusto = 0.0;

    // By the c000026 column names (any case); missing or null values read as 0.
    static PriceFormation fromColumns(const QVariantMap &columns);
    QVariantMap columns() const;
};

// The sale-side percentages a user types (D1 and D2 of the sheet).
enum class SaleCost {
    IcmsSaida,
    Pis,
    Cofins,
    ContribuicaoSocial,
    CustoOperacional,
    Comissao,
    Lucro
};

namespace price {

// Leaving the invoice value, the ICMS value, discount, freight, insurance or other expenses:
// ICMS and IPI values from their percentages, then additive().
void costValueLeft(PriceFormation &sheet);
// Leaving the ICMS percentage: its value, then additive().
void icmsPercentLeft(PriceFormation &sheet);
// Leaving the IPI percentage: its value; additive() only when the proposed price moved
// since the field was entered.
void ipiPercentLeft(PriceFormation &sheet, double novoVendaAoEntrar);
// Leaving the IPI value: both purchase percentages from their values, then additive().
// False (nothing changed) when the invoice value is zero.
bool ipiValueLeft(PriceFormation &sheet);
// Leaving a sale-side percentage: its value of the invoice value; the commission and the
// profit run additive() as well.
void saleCostLeft(PriceFormation &sheet, SaleCost cost);

// E: cost of purchase, total of the sale costs and sale price added up.
void additive(PriceFormation &sheet);
// F: the sale price that leaves the percentages of it for the costs and the profit, from
// NOVO_PRECO_CUSTO. False (nothing changed) when the percentages leave nothing.
bool fromNewCost(PriceFormation &sheet);
// G: the profit a typed sale price leaves. The typed price stays the proposed price; the
// profit value is what is left of it. False (nothing changed) for a price of zero or less.
bool fromNewPrice(PriceFormation &sheet, double novoPrecoVenda);

// H3: the whole markup over cost, truncated toward zero; none for a cost of zero.
std::optional<int> markup(double precoVenda, double precoCusto);
QString markupText(double precoVenda, double precoCusto);
// The markup over cost as the register shows it: the percentage under the money mask
// ("93,90"), not cut to its whole part; empty for a cost of zero.
QString markupShown(double precoVenda, double precoCusto, const QString &mask);

} // namespace price

} // namespace kd::catalogue
