/*
 * Converts the price sheet to and from its database columns and recalculates it after each kind of
 * input. One table of names and members drives both conversions. The functions in price change the
 * sheet in place: those for a field being left refresh single values and mostly finish in
 * additive(), which adds up cost, sale costs and profit. fromNewCost() and fromNewPrice() work the
 * other way, from a given cost or price. The markup functions only read two prices.
 */
#include "catalogue/product/priceformation.h"

#include "platform/text/numberformat.h"

#include <cmath>

namespace kd::catalogue {

namespace {

struct SheetColumn
{
    const char *name;
    double PriceFormation::*member;
};

// A new member of the sheet needs a row here; without it fromColumns() leaves it at 0 and
// columns() omits it.
const SheetColumn kSheetColumns[] = {
    {"VALOR_ULTIMA_COMPRA", &PriceFormation::valorUltimaCompra},
    {"ICMS_ENTRADA_P", &PriceFormation::icmsEntradaP},
    {"ICMS_ENTRADA", &PriceFormation::icmsEntrada},
    {"DESCONTO", &PriceFormation::desconto},
    {"FRETE", &PriceFormation::frete},
    {"IPI_P", &PriceFormation::ipiP},
    {"IPI", &PriceFormation::ipi},
    {"SEGURO", &PriceFormation::seguro},
    {"OUTRAS_DESPESAS", &PriceFormation::outrasDespesas},
    {"CUSTO_COMPRA", &PriceFormation::custoCompra},
    {"ICMS_SAIDA_P", &PriceFormation::icmsSaidaP},
    {"ICMS_SAIDA", &PriceFormation::icmsSaida},
    {"PIS_P", &PriceFormation::pisP},
    {"PIS", &PriceFormation::pis},
    {"COFINS_P", &PriceFormation::cofinsP},
    {"COFINS", &PriceFormation::cofins},
    {"CONTRIBUICAO_SOCIAL_P", &PriceFormation::contribuicaoSocialP},
    {"CONTRIBUICAO_SOCIAL", &PriceFormation::contribuicaoSocial},
    {"CUSTO_OPERACIONAL_P", &PriceFormation::custoOperacionalP},
    {"CUSTO_OPERACIONAL", &PriceFormation::custoOperacional},
    {"COMISSAO_P", &PriceFormation::comissaoP},
    {"COMISSAO", &PriceFormation::comissao},
    {"TOTAL_CUSTO_P", &PriceFormation::totalCustoP},
    {"TOTAL_CUSTO", &PriceFormation::totalCusto},
    {"LUCRO_P", &PriceFormation::lucroP},
    {"LUCRO", &PriceFormation::lucro},
    {"PRECO_VENDA", &PriceFormation::precoVenda},
    {"NOVO_PRECO_VENDA", &PriceFormation::novoPrecoVenda},
    {"NOVO_PRECO_CUSTO", &PriceFormation::novoPrecoCusto},
};

double percentOf(double base, double percent)
{
    return base * percent / 100.0;
}

// The profit percentage is left out on purpose of the sum, so fromNewCost() has to add lucroP
// itself.
double totalPercent(const PriceFormation &s)
{
    return s.icmsSaidaP + s.pisP + s.cofinsP + s.contribuicaoSocialP + s.custoOperacionalP
           + s.comissaoP;
}

} // namespace

PriceFormation PriceFormation::fromColumns(const QVariantMap &columns)
{
    // Keys are brought to upper case first, since the lookup below is case-sensitive.
    QVariantMap upper;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        upper.insert(it.key().toUpper(), it.value());
    PriceFormation sheet;
    for (const SheetColumn &column : kSheetColumns)
        sheet.*column.member = upper.value(QString::fromLatin1(column.name)).toDouble();
    return sheet;
}

QVariantMap PriceFormation::columns() const
{
    QVariantMap out;
    for (const SheetColumn &column : kSheetColumns)
        out.insert(QString::fromLatin1(column.name), this->*column.member);
    return out;
}

namespace price {

// The percentages decide: whatever stood in the ICMS and IPI values is overwritten. An invoice
// value of 200 with 18 % ICMS gives 36.
void costValueLeft(PriceFormation &s)
{
    s.icmsEntrada = percentOf(s.valorUltimaCompra, s.icmsEntradaP);
    s.ipi = percentOf(s.valorUltimaCompra, s.ipiP);
    additive(s);
}

void icmsPercentLeft(PriceFormation &s)
{
    s.icmsEntrada = percentOf(s.valorUltimaCompra, s.icmsEntradaP);
    additive(s);
}

void ipiPercentLeft(PriceFormation &s, double novoVendaAoEntrar)
{
    s.ipi = percentOf(s.valorUltimaCompra, s.ipiP);
    // With an unchanged proposed price only the IPI value is new; cost and totals keep their
    // figures until additive() next runs.
    if (s.novoPrecoVenda != novoVendaAoEntrar)
        additive(s);
}

bool ipiValueLeft(PriceFormation &s)
{
    // Checked before anything is written, because both percentages are divided by this value. For
    // an invoice value of 200, ICMS of 36 and IPI of 10 become 18 % and 5 %.
    if (s.valorUltimaCompra == 0.0)
        return false;
    s.icmsEntradaP = s.icmsEntrada / s.valorUltimaCompra * 100.0;
    s.ipiP = s.ipi / s.valorUltimaCompra * 100.0;
    additive(s);
    return true;
}

void saleCostLeft(PriceFormation &s, SaleCost cost)
{
    const double base = s.valorUltimaCompra;
    // The cases that return change only their own value, so totalCusto does not include it until
    // additive() runs; commission and profit leave by break and reach additive() below.
    switch (cost) {
    case SaleCost::IcmsSaida:
        s.icmsSaida = percentOf(base, s.icmsSaidaP);
        return;
    case SaleCost::Pis:
        s.pis = percentOf(base, s.pisP);
        return;
    case SaleCost::Cofins:
        s.cofins = percentOf(base, s.cofinsP);
        return;
    case SaleCost::ContribuicaoSocial:
        s.contribuicaoSocial = percentOf(base, s.contribuicaoSocialP);
        return;
    case SaleCost::CustoOperacional:
        s.custoOperacional = percentOf(base, s.custoOperacionalP);
        return;
    case SaleCost::Comissao:
        s.comissao = percentOf(base, s.comissaoP);
        break;
    case SaleCost::Lucro:
        s.lucro = percentOf(base, s.lucroP);
        break;
    }
    additive(s);
}

// Works with the values, not the percentages, so those must be current. Invoice 100, freight 10,
// IPI 5, ICMS 18 and discount 2 give a cost of 95; with sale costs of 15 and a profit of 20 the
// price is 130. The proposed cost and price are overwritten too.
void additive(PriceFormation &s)
{
    s.custoCompra = s.valorUltimaCompra + s.frete + s.seguro + s.outrasDespesas + s.ipi
                    - (s.icmsEntrada + s.desconto);
    s.novoPrecoCusto = s.custoCompra;
    s.totalCustoP = totalPercent(s);
    s.totalCusto = s.icmsSaida + s.pis + s.cofins + s.contribuicaoSocial + s.custoOperacional
                   + s.comissao;
    s.precoVenda = s.custoCompra + s.lucro + s.totalCusto;
    s.novoPrecoVenda = s.precoVenda;
}

bool fromNewCost(PriceFormation &s)
{
    // The part of the price left for the cost. A cost of 60 with 25 % sale costs and 15 % profit
    // has a share of 0.6, so the price is 100, of which 25 and 15 are the costs and the profit.
    const double share = (100.0 - (totalPercent(s) + s.lucroP)) / 100.0;
    // Costs and profit of 100 % or more of the price leave no price to sell at.
    if (!(share > 0.0))
        return false;
    // Dividing by the share makes the percentages hold for the price itself; adding 40 % to the
    // cost would give only 84.
    const double preco = s.novoPrecoCusto / share;
    if (!std::isfinite(preco))
        return false;
    // Nothing is written before this point, which keeps the sheet intact on both refusals above.
    s.totalCustoP = totalPercent(s);
    s.precoVenda = preco;
    s.novoPrecoVenda = preco;
    s.icmsSaida = percentOf(preco, s.icmsSaidaP);
    s.pis = percentOf(preco, s.pisP);
    s.cofins = percentOf(preco, s.cofinsP);
    s.contribuicaoSocial = percentOf(preco, s.contribuicaoSocialP);
    s.custoOperacional = percentOf(preco, s.custoOperacionalP);
    s.comissao = percentOf(preco, s.comissaoP);
    s.totalCusto = percentOf(preco, s.totalCustoP);
    s.lucro = percentOf(preco, s.lucroP);
    return true;
}

bool fromNewPrice(PriceFormation &s, double novoPrecoVenda)
{
    if (!(novoPrecoVenda > 0.0) || !std::isfinite(novoPrecoVenda))
        return false;
    // Brings cost and sale costs up to date first. It also overwrites the proposed price, which is
    // why the typed one comes in by value and is written back at the end.
    additive(s);
    const double r = s.custoCompra / novoPrecoVenda;
    // Cost 60, sale costs of 25 % worth 25 and a price of 100 give r = 0.6, so both lucroP and
    // lucro are 15. A price that does not cover the costs gives a negative lucro.
    s.lucroP = 100.0 - (s.totalCustoP + 100.0 * r);
    // The typed price is kept: the profit is what it leaves over cost and sale costs.
    s.lucro = novoPrecoVenda - s.custoCompra - s.totalCusto;
    s.precoVenda = novoPrecoVenda;
    s.novoPrecoVenda = novoPrecoVenda;
    return true;
}

std::optional<int> markup(double precoVenda, double precoCusto)
{
    if (precoCusto == 0.0)
        return std::nullopt;
    // A price of 19.39 over a cost of 10 is 93.9 %, returned as 93; a negative -12.7 becomes -12.
    const double value = precoVenda * 100.0 / precoCusto - 100.0;
    if (!std::isfinite(value))
        return std::nullopt;
    return int(std::trunc(value));
}

QString markupShown(double precoVenda, double precoCusto, const QString &mask)
{
    if (precoCusto == 0.0)
        return {};
    const double value = precoVenda * 100.0 / precoCusto - 100.0;
    if (!std::isfinite(value))
        return {};
    return text::formatFloat(mask, text::Arredondar(2, value));
}

// An empty text means there is no markup, which stays distinct from "0" for a price equal to the
// cost.
QString markupText(double precoVenda, double precoCusto)
{
    const std::optional<int> value = markup(precoVenda, precoCusto);
    return value ? QString::number(*value) : QString();
}

} // namespace price

} // namespace kd::catalogue
