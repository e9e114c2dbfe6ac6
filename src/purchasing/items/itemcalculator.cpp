/*
 * Works out the amounts and taxes of one purchase item, step by step as its fields are left. The
 * item is the shared state: each step reads columns that earlier steps wrote, so the order
 * matters. Subtotal, discount and total come first, then the shares of the note's freight,
 * insurance and other expenses, and then ICMS and tax substitution, which start from those
 * figures. The "other values" come late because they read the ICMS base, the ICMS value and the
 * IPI value. The note's figures are read once from its header by NoteFigures::of and are only read
 * after that.
 */
#include "purchasing/items/itemcalculator.h"

#include <cmath>

namespace kd::purchasing::items {

namespace {

const QString kQtde = QStringLiteral("QTDE");
const QString kUnitario = QStringLiteral("UNITARIO");
const QString kSubtotal = QStringLiteral("SUBTOTAL");
const QString kDesconto = QStringLiteral("DESCONTO");
const QString kTotal = QStringLiteral("TOTAL");
const QString kFrete = QStringLiteral("FRETE");
const QString kSeguro = QStringLiteral("SEGURO");
const QString kOutras = QStringLiteral("OUTRAS");
const QString kBase = QStringLiteral("ICMS_BASE");
const QString kValor = QStringLiteral("ICMS_VALOR");
const QString kAliquota = QStringLiteral("ICMS_ALIQUOTA");
const QString kReducao = QStringLiteral("ICMS_REDUCAO");
const QString kMargem = QStringLiteral("SUB_MARGEM");
const QString kSubBase = QStringLiteral("SUB_BASE");
const QString kSubValor = QStringLiteral("SUB_VALOR");
const QString kSubProdutos = QStringLiteral("SUB_PRODUTOS");
const QString kIpiAliquota = QStringLiteral("IPI_ALIQUOTA");
const QString kIpiBase = QStringLiteral("IPI_BASE");
const QString kIpiValor = QStringLiteral("IPI_VALOR");

QString cstOf(const ColumnRow &item)
{
    return item.text(QStringLiteral("CST")).trimmed();
}
QString cfopOf(const ColumnRow &item)
{
    return item.text(QStringLiteral("CFOP")).trimmed();
}

bool oneOf(const QString &code, std::initializer_list<const char *> codes)
{
    for (const char *c : codes)
        if (code == QLatin1String(c))
            return true;
    return false;
}

// 070 is left out on purpose of the branches: icmsByCst and otherValues handle it together with
// 020, as a reduced base.
bool isSubstitution(const QString &cst)
{
    return oneOf(cst, {"010", "060", "110", "210"});
}

// Both conditions are needed: the item is marked "S" and the note has a credit percentage, since
// withheldBase computes the ST base from that percentage.
bool withheld(const ColumnRow &item, const NoteFigures &note)
{
    return item.text(QStringLiteral("ICMS_RETIDO")).trimmed() == QLatin1String("S")
           && note.icmsCreditoPerc > 0;
}

// The ST base from the note's credit percentage over the item with the special items.
void withheldBase(PurchaseItem &item, const NoteFigures &note)
{
    // Insurance takes no part in this sum. With a total of 100, freight 10, other expenses 0,
    // special items 40 and a percentage of 10, h is 150 and the ST base becomes 165.
    const double h = item.number(kTotal) + item.number(kFrete) + item.number(kOutras)
                     + note.especialTotal;
    item.set(kSubBase, h + h * note.icmsCreditoPerc / 100.0);
}

// The figures are products and quotients of doubles, so a result that should be zero may carry a
// tiny remainder; an exact comparison would miss it.
bool isZero(double v)
{
    return std::fabs(v) < 0.0000005;
}

} // namespace

NoteFigures NoteFigures::of(const ColumnRow &h)
{
    NoteFigures n;
    n.frete = h.number(QStringLiteral("CONF_FRETE"));
    n.seguro = h.number(QStringLiteral("CONF_SEGURO"));
    n.outras = h.number(QStringLiteral("CONF_OUTRAS"));
    n.desconto = h.number(QStringLiteral("CONF_DESCONTO"));
    n.totalProdutos = h.number(QStringLiteral("CONF_TOTALPRODUTOS"));
    n.icmsCreditoPerc = h.number(QStringLiteral("CONF_ICMSREDITO_PERC"));
    n.baseSub = h.number(QStringLiteral("CONF_BASESUB"));
    n.valorSub = h.number(QStringLiteral("CONF_VALORSUB"));
    n.especialTotal = h.number(QStringLiteral("ITEM_ESPECIAL_TOTAL"));
    // A flag is set only by the value 1. An empty column converts to 0 and so turns
    // baseComFreteOutras off, although the struct's own default is true.
    n.descontoNaNota = h.value(QStringLiteral("DESCONTO_INCIDENTE")).toInt() == 1;
    n.baseComFreteOutras = h.value(QStringLiteral("BASEICMS_PRODUTOS")).toInt() == 1;
    return n;
}

namespace calc {

void applyPacking(PurchaseItem &item, const ProductFacts &product)
{
    // With a packing quantity only the fraction changes, and the typed quantity, CST and
    // classification stay. A product packed by 12 gets FRACAO 12, and productUnits then counts a
    // quantity of 3 as 36.
    if (product.qtdeEmbalagem > 0) {
        item.set(QStringLiteral("FRACAO"), product.qtdeEmbalagem);
        return;
    }
    item.set(QStringLiteral("FRACAO"), 1.0);
    item.set(QStringLiteral("UN_FRACAO"), product.unidade);
    item.set(QStringLiteral("CST"), product.cst);
    item.set(QStringLiteral("CLASSIFICACAO_FISCAL"), product.classificacao);
    item.set(kQtde, 1.0);
}

double share(double noteFigure, double amount, const NoteFigures &note)
{
    // Freight of 50 on a note with products of 1000 gives an item of 200 a share of 10. The result
    // is not rounded here, so the shares keep their full precision in the item.
    return note.totalProdutos > 0 ? noteFigure * amount / note.totalProdutos : 0.0;
}

void applyShares(PurchaseItem &item, const NoteFigures &note)
{
    // The shares follow TOTAL, so it must be set before this call. The callers skip the call when
    // the total is not above 0, and the item then keeps the shares it had.
    const double total = item.number(kTotal);
    item.set(kFrete, share(note.frete, total, note));
    item.set(kSeguro, share(note.seguro, total, note));
    item.set(kOutras, share(note.outras, total, note));
}

static void setSubtotal(PurchaseItem &item)
{
    item.set(kSubtotal, item.number(kQtde) * item.number(kUnitario));
}

void quantityLeft(PurchaseItem &item, const NoteFigures &note)
{
    setSubtotal(item);
    // The discount is shared by the subtotal, not the total, because the total is computed from
    // the discount right after.
    if (note.desconto > 0 && !note.descontoNaNota)
        item.set(kDesconto, share(note.desconto, item.number(kSubtotal), note));
    // The total follows the discount it is left with.
    item.set(kTotal, item.number(kSubtotal) - item.number(kDesconto));
    if (item.number(kTotal) > 0)
        applyShares(item, note);
}

bool unitPriceLeft(PurchaseItem &item, const NoteFigures &note)
{
    // Nothing has been written yet at this point, so a refused price leaves the other figures of
    // the item as they were.
    if (isZero(item.number(kUnitario)))
        return false;
    setSubtotal(item);
    if (note.desconto > 0)
        item.set(kDesconto, share(note.desconto, item.number(kSubtotal), note));
    // A discount belonging to the note is recorded on the item without lowering its total: a
    // subtotal of 100 with a share of 5 keeps a total of 100, and otherwise the total is 95.
    item.set(kTotal, note.descontoNaNota ? item.number(kSubtotal)
                                         : item.number(kSubtotal) - item.number(kDesconto));
    if (item.number(kTotal) > 0)
        applyShares(item, note);
    return true;
}

void discountPercentLeft(PurchaseItem &item, double percent)
{
    // A percentage of 0 leaves a discount typed as an amount in place. The total is not recomputed
    // here; discountLeft does that from the new discount.
    if (percent > 0)
        item.set(kDesconto, item.number(kSubtotal) * percent / 100.0);
}

void discountLeft(PurchaseItem &item, const NoteFigures &note)
{
    setSubtotal(item);
    if (!note.descontoNaNota)
        item.set(kTotal, item.number(kSubtotal) - item.number(kDesconto));
    if (item.number(kTotal) > 0)
        applyShares(item, note);
}

bool rateAccepted(double rate)
{
    // Rates are compared with isZero's tolerance, so a rate read back with a tiny binary
    // difference is still found in the list.
    for (double r : {0.0, 7.0, 12.0, 17.0, 18.0, 25.0, 27.0})
        if (isZero(rate - r))
            return true;
    return false;
}

// The plain base and value are written first, and then the branch of the CST replaces what differs
// for it. A refused rate changes the rate alone and leaves the other figures.
bool icmsByCst(PurchaseItem &item, const NoteFigures &note)
{
    const double rate = item.number(kAliquota);
    if (!rateAccepted(rate)) {
        item.set(kAliquota, 0.0);
        return false;
    }
    const double r = item.number(kReducao);
    const double total = item.number(kTotal);
    const double g = note.baseComFreteOutras ? total + item.number(kFrete) + item.number(kOutras)
                                             : total;
    const double d = note.descontoNaNota ? share(note.desconto, item.number(kSubtotal), note)
                                         : 0.0;
    // This base stands for a CST that no branch below changes, such as 000 without a reduction.
    // With a total of 100, freight 10, other expenses 5 and a discount share of 15, it is 100 when
    // the base includes freight and other expenses, and 85 when it does not.
    item.set(kBase, g - d);
    item.set(kValor, rate * (g - d) / 100.0);
    // Returning here also keeps the divisions by the rate further down from running with a rate of
    // 0.
    if (isZero(rate)) {
        for (const QString &c : {kMargem, kBase, kSubBase, kSubValor, kValor, kAliquota})
            item.set(c, 0.0);
        return true;
    }
    const QString cst = cstOf(item);
    const auto value = [&] { item.set(kValor, rate * item.number(kBase) / 100.0); };
    if (oneOf(cst, {"020", "070"})) {
        // A figure up to 7 is the effective rate, above 7 the percentage the base loses.
        if (r > 0 && !isZero(item.number(kBase)))
            item.set(kBase, g * r / rate);
        // This replaces the base set just above. With g 100 and rate 18, a figure of 7 gives a
        // base of 38.89 and a value of 7.00; a figure of 40 gives a base of 60 and a value of
        // 10.80.
        if (r > 7)
            item.set(kBase, g - g * r / 100.0);
        value();
    } else if (isSubstitution(cst)) {
        const double margem = item.number(kMargem);
        if (withheld(item, note) && isZero(margem)) {
            withheldBase(item, note);
        } else if (margem > 0) {
            if (isZero(item.number(kBase))) {
                item.set(kBase, note.baseComFreteOutras
                                    ? total + item.number(kFrete) + item.number(kOutras)
                                    : total + item.number(kFrete));
                value();
            }
            // The item's own ICMS value must be final here, since it is taken off the ST value. A
            // total of 100 with margin 40, rate 18 and own ICMS 18 gives an ST base of 140 and an
            // ST value of 25.20 - 18 = 7.20.
            item.set(kSubBase, total + total * margem / 100.0);
            item.set(kSubValor, item.number(kSubBase) * rate / 100.0 - item.number(kValor));
        } else if (isZero(item.number(kBase))) {
            item.set(kBase, g);
            value();
        }
    } else if (oneOf(cst, {"040", "030"})) {
        // This amount stands when the CFOP is in the first list of otherValues, which has no case
        // for these CSTs; with another CFOP that function replaces it.
        item.set(QStringLiteral("ICMS_ISENTO"), total);
    } else if (oneOf(cst, {"041", "050", "090"})) {
        item.set(QStringLiteral("ICMS_NAOTRIBUTADO"), total);
    } else if (r > 0) {
        item.set(kBase, g * r / rate);
        value();
    }
    // Must come last, because it subtracts the base and tests the value that the branches above
    // have just settled.
    otherValues(item);
    return true;
}

void icmsBaseLeft(PurchaseItem &item)
{
    item.set(kValor, item.number(kBase) * item.number(kAliquota) / 100.0);
}

void cstLeft(PurchaseItem &item)
{
    // Clearing the ST products total also stops stProductsLeft from sharing the note's ST figures
    // to an item whose CST has none.
    if (!oneOf(cstOf(item), {"010", "020", "060", "070", "110", "210"}))
        item.set(kSubProdutos, 0.0);
}

void stProductsLeft(PurchaseItem &item, const NoteFigures &note)
{
    // A withheld item does not take a share of the note's ST figures, even when a margin keeps its
    // base from being computed here.
    if (withheld(item, note)) {
        if (isZero(item.number(kMargem)))
            withheldBase(item, note);
        return;
    }
    const double produtos = item.number(kSubProdutos);
    if (produtos > 0) {
        // The note's ST base is shared among the ST products only: an item of 200 out of 1000
        // takes 140 of a base of 700. A products total of 0 would divide by zero, hence the test.
        item.set(kSubBase, item.number(kTotal) * note.baseSub / produtos);
        item.set(kSubValor, item.number(kTotal) * note.valorSub / produtos);
    }
}

void stBaseLeft(PurchaseItem &item, const NoteFigures &note)
{
    // With a margin, icmsByCst derives the ST base and value from it, so leaving the field changes
    // nothing.
    if (!isZero(item.number(kMargem)))
        return;
    if (withheld(item, note)) {
        withheldBase(item, note);
        return;
    }
    // With an ST products total the value is a share of the note's, as stProductsLeft sets it, and
    // is not derived from the rate.
    if (isZero(item.number(kSubProdutos)) && item.number(kSubBase) > 0)
        item.set(kSubValor,
                 item.number(kSubBase) * item.number(kAliquota) / 100.0 - item.number(kValor));
}

void ipiKindChosen(PurchaseItem &item, int kind)
{
    // A negative kind is stored as an empty text and 0 as "0"; both clear the IPI figures. The
    // other values are recomputed afterwards because they include the IPI value.
    item.set(QStringLiteral("IPI_TIPO"), kind < 0 ? QString() : QString::number(kind));
    if (kind <= 0) {
        item.set(kIpiAliquota, 0.0);
        item.set(kIpiBase, 0.0);
        item.set(kIpiValor, 0.0);
    }
    otherValues(item);
}

void ipiRateLeft(PurchaseItem &item)
{
    const double rate = item.number(kIpiAliquota);
    if (!(rate > 0))
        return;
    // A new rate starts again from the item's total, replacing a typed base; ipiBaseLeft is the
    // step that respects one.
    item.set(kIpiBase, item.number(kTotal));
    item.set(kIpiValor, rate * item.number(kIpiBase) / 100.0);
}

void ipiBaseLeft(PurchaseItem &item)
{
    const double rate = item.number(kIpiAliquota);
    if (!(rate > 0))
        return;
    item.set(kIpiValor, rate * item.number(kIpiBase) / 100.0);
    otherValues(item);
}

void otherValues(PurchaseItem &item)
{
    // With a subtotal of 100, discount 10 and freight 5, a is 95. A base of 60 under CFOP 1102 and
    // CST 020 then leaves 35 as exempt.
    const double a = item.number(kSubtotal) - item.number(kDesconto) + item.number(kFrete)
                     + item.number(kSeguro) + item.number(kOutras);
    const double b = item.number(kBase);
    const QString cst = cstOf(item);
    const QString cfop = cfopOf(item);
    const QString outras = QStringLiteral("ICMS_OUTRAS");
    item.set(outras, 0.0);
    // These CFOPs are tested before the CST, so a 040 or 041 item under them keeps the exempt or
    // untaxed amount it already had.
    if (oneOf(cfop, {"1152", "1102", "2102", "1403", "2403"})) {
        if (oneOf(cst, {"020", "070"}))
            item.set(QStringLiteral("ICMS_ISENTO"), a - b);
        else if (isSubstitution(cst))
            item.set(outras, a);
    } else if (oneOf(cst, {"040", "030"})) {
        item.set(QStringLiteral("ICMS_ISENTO"), a - b);
    } else if (oneOf(cst, {"041", "050", "090"})) {
        item.set(QStringLiteral("ICMS_NAOTRIBUTADO"), a - b);
    }
    // Placed after the CST cases because it overrides their amount: these CFOPs, and CST 000
    // without ICMS, put the whole of a into the other values.
    if ((cst == QLatin1String("000") && isZero(item.number(kValor)))
        || oneOf(cfop, {"1553", "1653", "1556", "2352", "2556", "1407", "2407", "1303", "1253",
                        "1551", "2551"}))
        item.set(outras, a);
    // Added last, since the assignments above replace the amount and would drop the IPI.
    if (item.number(kIpiValor) > 0)
        item.set(outras, item.number(outras) + item.number(kIpiValor));
}

QStringList missingFields(const PurchaseItem &item)
{
    QStringList missing;
    for (const char *c : {"CODPRODUTO", "UN_COMPRA", "CST", "CFOP"}) {
        const QString t = item.text(QLatin1String(c)).trimmed();
        // A text of zeros counts as missing for the product code only; a CST of "000" is a real
        // code and passes.
        bool onlyZeros = !t.isEmpty();
        for (const QChar ch : t)
            onlyZeros = onlyZeros && ch == QLatin1Char('0');
        if (t.isEmpty() || (onlyZeros && QLatin1String(c) == QLatin1String("CODPRODUTO")))
            missing << QLatin1String(c);
    }
    for (const char *c : {"QTDE", "SUBTOTAL", "UNITARIO", "TOTAL"}) {
        // Less than half a thousandth counts as zero. The absolute value is tested, so a negative
        // figure is not reported as missing.
        if (std::fabs(item.number(QLatin1String(c))) < 0.0005)
            missing << QLatin1String(c);
    }
    return missing;
}

void applyCredits(PurchaseItem &item, double icmsPerc, double pisPerc, double cofinsPerc)
{
    const double total = item.number(kTotal);
    item.set(QStringLiteral("CREDITO_ICMS"), total * icmsPerc / 100.0);
    item.set(QStringLiteral("PIS"), total * pisPerc / 100.0);
    item.set(QStringLiteral("COFINS"), total * cofinsPerc / 100.0);
}

double productUnits(const ColumnRow &item)
{
    // An empty or zero fraction counts as 1, so the units do not vanish: a quantity of 3 gives 3,
    // and 36 with a fraction of 12.
    const double fracao = item.number(QStringLiteral("FRACAO"));
    return item.number(kQtde) * (fracao > 0 ? fracao : 1.0);
}

} // namespace calc

} // namespace kd::purchasing::items
