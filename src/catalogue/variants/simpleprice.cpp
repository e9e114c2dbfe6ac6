/*
 * Computes a price sheet whose percentages are shares of the sale price, so the price is the
 * purchase cost divided by the share left over. costLeft rebuilds the cost from the purchase
 * figures, while percentLeft keeps the cost and recomputes the individual amounts as well. Both go
 * through addUp and return false, with the sheet unchanged, when the percentages reach 100.
 */
#include "catalogue/variants/simpleprice.h"

#include <QStringList>

namespace kd::catalogue {

namespace {

// Both conversions walk one table of these pairs. Names must be upper case, because fromColumns
// upper-cases the incoming keys before the look-up.
struct SimpleColumn
{
    const char *name;
    double SimplePrice::*member;
};

const SimpleColumn kSimpleColumns[] = {
    {"VALOR_ULTIMA_COMPRA", &SimplePrice::valorUltimaCompra},
    {"FRETE_IPI_OUTRAS", &SimplePrice::freteIpiOutras},
    {"CUSTO_COMPRA", &SimplePrice::custoCompra},
    {"ICMS_ENTRADA_P", &SimplePrice::icmsEntradaP},
    {"ICMS_ENTRADA", &SimplePrice::icmsEntrada},
    {"ICMS_SAIDA_P", &SimplePrice::icmsSaidaP},
    {"ICMS_SAIDA", &SimplePrice::icmsSaida},
    {"CUSTO_OPERACIONAL_P", &SimplePrice::custoOperacionalP},
    {"CUSTO_OPERACIONAL", &SimplePrice::custoOperacional},
    {"OUTROS_IMPOSTOS_P", &SimplePrice::outrosImpostosP},
    {"OUTROS_IMPOSTOS", &SimplePrice::outrosImpostos},
    {"COMISSAO_P", &SimplePrice::comissaoP},
    {"COMISSAO", &SimplePrice::comissao},
    {"LUCRO_P", &SimplePrice::lucroP},
    {"LUCRO", &SimplePrice::lucro},
    {"TOTAL_CUSTO_P", &SimplePrice::totalCustoP},
    {"TOTAL_CUSTO", &SimplePrice::totalCusto},
    {"PRECO_VENDA", &SimplePrice::precoVenda},
};

// The entry ICMS is a credit, so it is subtracted here and in totalPercent.
double totalAmount(const SimplePrice &s)
{
    return s.custoOperacional + s.icmsSaida + s.outrosImpostos + s.comissao + s.lucro
           - s.icmsEntrada;
}

double totalPercent(const SimplePrice &s)
{
    return s.custoOperacionalP + s.icmsSaidaP + s.outrosImpostosP + s.comissaoP + s.lucroP
           - s.icmsEntradaP;
}

// The totals and the price; false (nothing changed) when the percentages leave no price.
bool addUp(SimplePrice &sheet, double custoCompra)
{
    const double percent = totalPercent(sheet);
    if (percent >= 100.0)
        return false;
    sheet.custoCompra = custoCompra;
    sheet.totalCusto = totalAmount(sheet);
    sheet.totalCustoP = percent;
    // Cost 60 with 40 percent gives 60 / 0.6 = 100. At 0 percent the price already in the sheet
    // stays.
    if (percent != 0.0)
        sheet.precoVenda = custoCompra / (1.0 - percent / 100.0);
    return true;
}

} // namespace

SimplePrice SimplePrice::fromColumns(const QVariantMap &columns)
{
    QVariantMap upper;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        upper.insert(it.key().toUpper(), it.value());
    SimplePrice sheet;
    // A column that is missing from the map or not numeric becomes 0.
    for (const SimpleColumn &c : kSimpleColumns)
        sheet.*c.member = upper.value(QString::fromLatin1(c.name)).toDouble();
    return sheet;
}

QVariantMap SimplePrice::columns() const
{
    QVariantMap out;
    for (const SimpleColumn &c : kSimpleColumns)
        out.insert(QString::fromLatin1(c.name), this->*c.member);
    return out;
}

namespace simpleprice {

QStringList percentColumns()
{
    return {QStringLiteral("ICMS_ENTRADA_P"),      QStringLiteral("ICMS_SAIDA_P"),
            QStringLiteral("CUSTO_OPERACIONAL_P"), QStringLiteral("OUTROS_IMPOSTOS_P"),
            QStringLiteral("COMISSAO_P"),          QStringLiteral("LUCRO_P")};
}

bool costLeft(SimplePrice &sheet)
{
    return addUp(sheet, sheet.valorUltimaCompra + sheet.freteIpiOutras);
}

bool percentLeft(SimplePrice &sheet)
{
    SimplePrice next = sheet;
    if (!addUp(next, sheet.custoCompra))
        return false;
    // A percentage of 0 leaves the amount as it stood, and that amount still counts in the total.
    const auto ofPrice = [&next](double percent, double &amount) {
        if (percent != 0.0)
            amount = percent * next.precoVenda / 100.0;
    };
    if (next.icmsEntradaP != 0.0)
        next.icmsEntrada = next.icmsEntradaP * next.custoCompra / 100.0;
    ofPrice(next.icmsSaidaP, next.icmsSaida);
    ofPrice(next.custoOperacionalP, next.custoOperacional);
    ofPrice(next.outrosImpostosP, next.outrosImpostos);
    ofPrice(next.comissaoP, next.comissao);
    ofPrice(next.lucroP, next.lucro);
    // addUp summed the amounts from before this recalculation, so the total is taken again. With
    // cost 60, ICMS_SAIDA_P 10, LUCRO_P 30 and the rest 0, the price is 100, the amounts 10 and
    // 30, and the total 40.
    next.totalCusto = totalAmount(next);
    sheet = next;
    return true;
}

} // namespace simpleprice

} // namespace kd::catalogue
