/*
 * Builds a product's cost and sale price inside a map keyed by column name, which the steps read
 * and rewrite in place. prepare fills per-unit purchase figures and percentages from the item,
 * creditsFromPercentages turns the entry percentages into amounts, and compute takes those amounts
 * to reach the cost, the sale price and its shares. No step calls another, so after a percentage
 * or the purchase price changes, the credits must be refreshed before compute.
 */
#include "purchasing/items/pricestep.h"

namespace kd::purchasing::items::price {

double get(const QVariantMap &record, const char *column)
{
    // A column absent from the record reads as 0, so the sums below need no presence checks.
    return record.value(QLatin1String(column)).toDouble();
}

void put(QVariantMap &record, const char *column, double value)
{
    record.insert(QLatin1String(column), value);
}

static void setBranchPisCofins(QVariantMap &r, const PriceContext &c)
{
    // A product without the flag keeps whatever PIS and COFINS percentages its record already
    // holds.
    if (!c.pisCofins)
        return;
    put(r, "PIS_ENTRADA_P", c.filialPis);
    put(r, "PIS_P", c.filialPis);
    put(r, "COFINS_ENTRADA_P", c.filialCofins);
    put(r, "COFINS_P", c.filialCofins);
}

void prepare(QVariantMap &r, const PurchaseItem &item, const PriceContext &c)
{
    if (!c.newRecord)
        setBranchPisCofins(r, c);
    const double q = item.number(QStringLiteral("QTDE"));
    const double f = item.number(QStringLiteral("FRACAO"));
    const double t = item.number(QStringLiteral("TOTAL"));
    const double frete = item.number(QStringLiteral("FRETE"));
    const double seguro = item.number(QStringLiteral("SEGURO"));
    const double outras = item.number(QStringLiteral("OUTRAS"));
    // Prices are per product unit: 2 packages with FRACAO 12 and TOTAL 120 give d = 24 and a
    // purchase price of 5. Without a positive FRACAO, QTDE is used as it is.
    const double d = f > 0 ? q * f : q;
    // With no quantity the division is skipped and the record keeps its earlier figures.
    if (d > 0) {
        put(r, "VALOR_ULTIMA_COMPRA", t / d);
        put(r, "CUSTO_COMPRA", (t + frete + seguro + outras) / d);
        put(r, "FRETE_IPI_OUTRAS", (frete + seguro + outras) / d);
        // A charge of zero leaves the record's stored amount in place instead of clearing it.
        if (frete > 0)
            put(r, "FRETE", frete / d);
        if (seguro > 0)
            put(r, "SEGURO", seguro / d);
        if (outras > 0)
            put(r, "OUTRAS_DESPESAS", outras / d);
    }
    const double ipiRate = item.number(QStringLiteral("IPI_ALIQUOTA"));
    const double ipiValue = item.number(QStringLiteral("IPI_VALOR"));
    // The item's rate wins; failing that, it is derived from the amount, so 15 on a TOTAL of 300
    // gives 5%.
    if (ipiRate > 0)
        put(r, "IPI_P", ipiRate);
    else if (ipiValue > 0 && t > 0)
        put(r, "IPI_P", ipiValue * 100.0 / t);
    const double rate = item.number(QStringLiteral("ICMS_ALIQUOTA"));
    const double reducao = item.number(QStringLiteral("ICMS_REDUCAO"));
    if (!c.newRecord && !c.optanteSimples)
        put(r, "ICMS_ENTRADA_P", reducao > 0 ? reducao : rate);
    if (c.newRecord) {
        put(r, "ICMS_ENTRADA_P", rate);
        put(r, "ICMS_SAIDA_P", rate);
        put(r, "IPI_P", ipiRate);
        setBranchPisCofins(r, c);
    }
}

void opening(QVariantMap &r)
{
    put(r, "CUSTO_COMPRA",
        get(r, "VALOR_ULTIMA_COMPRA") + get(r, "FRETE") + get(r, "SEGURO")
            + get(r, "OUTRAS_DESPESAS") + get(r, "IPI")
            - (get(r, "DESCONTO") + get(r, "ICMS_ENTRADA")));
}

void creditsFromPercentages(QVariantMap &r)
{
    const double v = get(r, "VALOR_ULTIMA_COMPRA");
    put(r, "ICMS_ENTRADA", get(r, "ICMS_ENTRADA_P") * v / 100.0);
    put(r, "PIS_ENTRADA", get(r, "PIS_ENTRADA_P") * v / 100.0);
    put(r, "COFINS_ENTRADA", get(r, "COFINS_ENTRADA_P") * v / 100.0);
    put(r, "IPI", get(r, "IPI_P") * v / 100.0);
}

bool compute(QVariantMap &r)
{
    const double custo = get(r, "VALOR_ULTIMA_COMPRA") + get(r, "FRETE") + get(r, "SEGURO")
                         + get(r, "OUTRAS_DESPESAS") + get(r, "IPI")
                         - (get(r, "ICMS_ENTRADA") + get(r, "PIS_ENTRADA")
                            + get(r, "COFINS_ENTRADA") + get(r, "DESCONTO"));
    const double totalCustoP = get(r, "ICMS_SAIDA_P") + get(r, "PIS_P") + get(r, "COFINS_P")
                               + get(r, "CONTRIBUICAO_SOCIAL_P") + get(r, "CUSTO_OPERACIONAL_P")
                               + get(r, "COMISSAO_P");
    // The sale price is the whole that the percentages are taken from, so cost is divided by what
    // they leave: cost 60, profit 20% and costs 20% give 60 / 0.6 = 100.
    const double divisor = (100.0 - (get(r, "LUCRO_P") + totalCustoP)) / 100.0;
    // Tested before the first put, so a refusal leaves the record untouched. The negated
    // comparison also refuses NaN.
    if (!(divisor > 0.0000001))
        return false; // a price of nothing or of less than nothing
    put(r, "CUSTO_COMPRA", custo);
    put(r, "NOVO_PRECO_CUSTO", custo);
    put(r, "TOTAL_CUSTO_P", totalCustoP);
    // A cost of zero or less gives a zero price, and with it zero amounts below.
    const double venda = custo <= 0 ? 0.0 : custo / divisor;
    put(r, "PRECO_VENDA", venda);
    put(r, "NOVO_PRECO_VENDA", venda);
    // TOTAL_CUSTO reads the TOTAL_CUSTO_P stored above, so this must follow that put.
    const std::pair<const char *, const char *> amounts[] = {
        {"ICMS_SAIDA", "ICMS_SAIDA_P"},
        {"PIS", "PIS_P"},
        {"COFINS", "COFINS_P"},
        {"CONTRIBUICAO_SOCIAL", "CONTRIBUICAO_SOCIAL_P"},
        {"CUSTO_OPERACIONAL", "CUSTO_OPERACIONAL_P"},
        {"COMISSAO", "COMISSAO_P"},
        {"TOTAL_CUSTO", "TOTAL_CUSTO_P"},
        {"LUCRO", "LUCRO_P"}};
    for (const auto &[amount, percent] : amounts)
        put(r, amount, get(r, percent) * venda / 100.0);
    return true;
}

} // namespace kd::purchasing::items::price
