#pragma once

// The simple price sheet of the auto-parts and pharmacy registers (a row of c000026 read
// through a few of its columns): the cost of purchase is what was paid plus the extras,
// the sale price leaves the total of the percentages of itself for costs and profit. Plain
// functions over a value: no database, no widget.
//
// A total of 100 % or more leaves nothing of the price for the cost: such a sheet is
// refused (false) and left as it was, so no infinite or negative price is ever stored.

#include <QVariantMap>

namespace kd::catalogue {

struct SimplePrice
{
    double valorUltimaCompra = 0.0;
    double freteIpiOutras = 0.0;
    double custoCompra = 0.0;
    double icmsEntradaP = 0.0;
    double icmsEntrada = 0.0;
    double icmsSaidaP = 0.0;
    double icmsSaida = 0.0;
    double custoOperacionalP = 0.0;
    double custoOperacional = 0.0;
    double outrosImpostosP = 0.0;
    double outrosImpostos = 0.0;
    double comissaoP = 0.0;
    double comissao = 0.0;
    double lucroP = 0.0;
    double lucro = 0.0;
    double totalCustoP = 0.0;
    double totalCusto = 0.0;
    double precoVenda = 0.0;

    // By the c000026 column names (any case); missing or null values read as 0.
    static SimplePrice fromColumns(const QVariantMap &columns);
    QVariantMap columns() const;
};

namespace simpleprice {

// The c000026 columns of the sheet's percentages, as the page's boxes are named.
QStringList percentColumns();

// Leaving the purchase value or the extras: cost of purchase, both totals and, when the
// total percentage is not 0, the sale price.
bool costLeft(SimplePrice &sheet);
// Leaving one of the six percentages: the totals and price as costLeft, then every amount
// whose percentage is not 0 from it (ICMS de entrada of the cost, the others of the price);
// an amount whose percentage is 0 keeps its value.
bool percentLeft(SimplePrice &sheet);

} // namespace simpleprice

} // namespace kd::catalogue
