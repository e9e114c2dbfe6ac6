/*
 * Turns a quote into an invoice in memory, then into the text rows that are printed. buildInvoice
 * spreads the quote's discount over the items with discountShares, fills the items one by one
 * while summing goods, discount, ICMS base and ICMS, and writes those sums to the header;
 * invoiceLines takes the finished draft and formats its items. The road in the input decides where
 * CFOP and CST come from. Nothing is kept between calls, so the same input gives the same draft.
 */
#include "quotes/billing/quoteinvoice.h"

#include "platform/text/money.h"
#include "platform/text/numberformat.h"

namespace kd::quotes::billing {

// The result has as many entries as bases even when nothing is shared, so buildInvoice can index
// it by item without a check. With bases 60.00 and 40.00 and d 10.00 the shares are 6.00 and 4.00.
QList<double> discountShares(const QList<double> &bases, double d)
{
    QList<double> shares(bases.size(), 0.0);
    double sum = 0;
    for (double b : bases)
        sum += b;
    const text::Money discount = text::Money::fromDouble(d);
    // An increase (d below zero) or items that add up to zero leave the zeros in place: there is
    // nothing to take off, or no weight to share it by.
    if (!(discount > text::Money()) || text::Money::fromDouble(sum).isZero() || bases.isEmpty())
        return shares;
    // None negative, and they sum to d.
    const QList<text::Money> parts = text::Money::shareByWeight(discount, bases,
                                                                text::Money::Rest::Spread);
    for (qsizetype i = 0; i < parts.size(); ++i)
        shares[i] = parts.at(i).toDouble();
    return shares;
}

InvoiceDraft buildInvoice(const InvoiceInput &in)
{
    InvoiceDraft out;
    const QuoteDraft &q = in.quote;
    // Positive for a discount, negative for an increase: subtotal 100.00 and total 90.00 give
    // 10.00, total 110.00 gives -10.00. Rounding first keeps binary noise from passing for a
    // discount.
    const double d = text::roundToCents(q.subtotal - q.total);
    // An unknown customer state counts as another state, so such an invoice takes the outside
    // CFOPs.
    const bool sameState = !in.customerUf.isEmpty() && in.customerUf == in.branchUf;

    QList<double> bases;
    for (const QuoteItem &item : q.items)
        bases << text::roundToCents(item.total);
    const QList<double> shares = discountShares(bases, d);

    QString goodsCfop, otherCfop;
    bool anyProduct = false;
    double produtos = 0, desconto = 0, base = 0, icms = 0;
    for (int i = 0; i < q.items.size(); ++i) {
        const QuoteItem &qi = q.items[i];
        // Matched by position; an index past the end gives default facts with found false, and the
        // item is still invoiced, without register data.
        const ProductFacts p = in.products.value(i);
        anyProduct = anyProduct || p.found;
        invoicing::InvoiceItem it;
        it.item = i + 1;
        it.codproduto = qi.codproduto;
        it.produto = qi.produto;
        it.qtde = qi.qtde;
        it.unitario = qi.unitario;
        // Worked through: 2 x 30.00 is a subtotal of 60.00; with a share of 6.00 and no discount
        // of its own the item totals 54.00. Rounding at each step keeps the header's sums, added
        // from these same values, equal to the items in cents.
        it.subtotal = text::roundToCents(qi.unitario * qi.qtde);
        it.desconto = text::roundToCents(qi.desconto + shares[i]);
        it.total = text::roundToCents(it.subtotal - it.desconto);
        if (p.found) {
            it.ncm = p.ncm;
            it.csosn = p.csosn;
            it.codbarra = p.codbarra;
            it.unidade = p.unidade;
        }
        if (in.road == InvoiceRoad::Nfe) {
            // The tax situation typed on the quote item decides CFOP and CST.
            it.icms = qi.aliquota;
            if (qi.cst == QLatin1String("000")) {
                it.cst = QStringLiteral("000");
                it.cfop = sameState ? QStringLiteral("5102") : QStringLiteral("6102");
                goodsCfop = it.cfop;
                // A branch under Simples keeps the rate on the item but gets no base and no tax.
                // Otherwise the base is the total after discount: 54.00 at 18% gives 9.72.
                if (!in.simples) {
                    it.baseCalculo = it.total;
                    if (qi.aliquota > 0)
                        it.valorIcms = text::roundToCents(it.total * qi.aliquota / 100.0);
                    base += it.baseCalculo;
                    icms += it.valorIcms;
                }
            } else {
                it.cst = qi.cst;
                it.cfop = sameState ? QStringLiteral("5403") : QStringLiteral("6411");
                otherCfop = it.cfop;
            }
        } else if (p.found) {
            it.cst = p.cst;
            it.icms = p.aliquota;
            it.cfop = p.indCfop;
        }
        produtos += it.subtotal;
        desconto += it.desconto;
        out.items << it;
    }

    QVariantMap &h = out.header;
    const QDate today = in.now.date();
    h.insert(QStringLiteral("CODFILIAL"), QStringLiteral("000001"));
    h.insert(QStringLiteral("SERIE_NF"), in.series);
    h.insert(QStringLiteral("DATA"), today.startOfDay());
    h.insert(QStringLiteral("DATA_SAIDA"), today.startOfDay());
    h.insert(QStringLiteral("HORA"), in.now.time().toString(QStringLiteral("hh:mm:ss")));
    h.insert(QStringLiteral("CODCLIENTE"), in.customer);
    h.insert(QStringLiteral("VALOR_PRODUTOS"), text::roundToCents(produtos));
    h.insert(QStringLiteral("DESCONTO"), text::roundToCents(desconto));
    // The increase goes here because discountShares gives the items none of it: goods of 100.00
    // with a total of 110.00 leave 10.00 in this column.
    h.insert(QStringLiteral("OUTRAS_DESPESAS"), d < 0 ? -d : 0.0);
    h.insert(QStringLiteral("TOTAL_NOTA"), text::roundToCents(q.total));
    h.insert(QStringLiteral("SITUACAO"), 1);
    h.insert(QStringLiteral("SITUACAO_A"), QStringLiteral("A"));
    h.insert(QStringLiteral("SIT"), QStringLiteral("N"));
    h.insert(QStringLiteral("MOVIMENTO"), QStringLiteral("S"));
    h.insert(QStringLiteral("BAIXA_ESTOQUE"), QStringLiteral("S"));
    // A quote is billed at the counter, the buyer present.
    h.insert(QStringLiteral("INDPRES"), 1);
    for (int i = 0; i < 3; ++i)
        h.insert(QStringLiteral("INF%1").arg(i + 1),
                 in.road == InvoiceRoad::Return ? in.remarks.value(i).left(80) : QString());
    QString cfop;
    switch (in.road) {
    case InvoiceRoad::Nfe:
        h.insert(QStringLiteral("MODELO_NF"), QStringLiteral("55"));
        h.insert(QStringLiteral("NATUREZA"), in.natureza.left(20));
        h.insert(QStringLiteral("NFE_SITUACAO"), 3);
        // One "000" item is enough to give the header the goods CFOP; the other code is used when
        // there is none.
        cfop = goodsCfop.isEmpty() ? otherCfop : goodsCfop;
        break;
    case InvoiceRoad::SaleInvoice:
        h.insert(QStringLiteral("MODELO_NF"), QStringLiteral("01"));
        if (in.usaNfe)
            h.insert(QStringLiteral("NFE_SITUACAO"), 3);
        // Falls through to take the CFOP as a return does: from the configured pair, or empty when
        // no item is in the register.
        [[fallthrough]];
    case InvoiceRoad::Return:
        if (in.road == InvoiceRoad::Return)
            h.insert(QStringLiteral("MODELO_NF"), QStringLiteral("01"));
        if (anyProduct)
            cfop = sameState ? in.cfopInside : in.cfopOutside;
        break;
    }
    h.insert(QStringLiteral("CFOP"), cfop);
    h.insert(QStringLiteral("BASE_CALCULO"), text::roundToCents(base));
    h.insert(QStringLiteral("VALOR_ICMS"), text::roundToCents(icms));
    return out;
}

QList<QVariantMap> invoiceLines(const InvoiceDraft &invoice, double quoteDiscount)
{
    QList<QVariantMap> lines;
    const bool discounted = text::roundToCents(quoteDiscount) > 0;
    const QString money = QStringLiteral("###,###,##0.00");
    int n = 0;
    for (const invoicing::InvoiceItem &it : invoice.items) {
        QVariantMap line;
        line.insert(QStringLiteral("CODPRODUTO"), it.codproduto);
        line.insert(QStringLiteral("PRODUTO"), it.produto.left(60));
        line.insert(QStringLiteral("QTDE"),
                    it.qtde > 0 ? text::formatFloat(QStringLiteral("###,###,##0.000"), it.qtde)
                                : QString());
        QString unitario = it.unitario > 0
                               ? text::formatFloat(QStringLiteral("###,###,##0.0000"), it.unitario)
                               : QString();
        QString total = text::formatFloat(money, it.total);
        // A discounted quote prints the items before their share of it.
        if (discounted) {
            total = it.total > 0 ? text::formatFloat(money, it.subtotal) : QString();
            if (it.total > 0)
                unitario = total;
        }
        line.insert(QStringLiteral("UNITARIO"), unitario);
        line.insert(QStringLiteral("TOTAL"), total);
        line.insert(QStringLiteral("CF"), it.ncm.left(20));
        line.insert(QStringLiteral("STR"), it.cst.left(20));
        line.insert(QStringLiteral("UN"), it.unidade.left(15));
        line.insert(QStringLiteral("ICMS"), QString::number(it.icms));
        line.insert(QStringLiteral("IPI"), QString());
        line.insert(QStringLiteral("TEXTO8"), it.cfop);
        line.insert(QStringLiteral("TEXTO7"), it.codgrade);
        // Zero-filled to six digits so that sorting the text keeps item order: "000002" comes
        // before "000010".
        line.insert(QStringLiteral("TEXTO10"), QString::number(++n).rightJustified(6, u'0'));
        lines << line;
    }
    return lines;
}

} // namespace kd::quotes::billing
