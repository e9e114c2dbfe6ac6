/*
 * Works out the tax figures of one invoice item from its total, rates and codes, without touching
 * the database or keeping state. compute() picks a single branch, in the order simples, zero rate,
 * substitution, plain or reduced base, and figures its branch doesn't set stay zero. Values are
 * taken from the already rounded base, so they agree with the base shown.
 */
#include "invoicing/tables/itemtaxes.h"

#include "platform/text/numberformat.h"

namespace kd::invoicing {

namespace {

double money(double v)
{
    return text::Arredondar(2, v);
}

// The flag is set even when both rates are zero, which tells the caller to take the zeros. A total
// of 100.05 at 1.65 gives 1.650825, kept as 1.651.
void setPisCofins(ItemTaxResult &r, const ItemTaxInput &in)
{
    r.pisCofinsSet = true;
    if (in.pisRate > 0) {
        r.pisBase = money(in.total);
        r.pisValue = text::Arredondar(3, r.pisBase * in.pisRate / 100.0);
    }
    if (in.cofinsRate > 0) {
        r.cofinsBase = money(in.total);
        r.cofinsValue = text::Arredondar(3, r.cofinsBase * in.cofinsRate / 100.0);
    }
}

} // namespace

bool ItemTaxes::isSubstitution(const QString &cst)
{
    // Only the first three characters count, so the "060rep" made by storedCst() is still a
    // substitution.
    const QString c = cst.trimmed().left(3);
    return c == QLatin1String("060") || c == QLatin1String("010") || c == QLatin1String("070");
}

ItemTaxResult ItemTaxes::compute(const ItemTaxInput &in)
{
    ItemTaxResult r;
    const double t = in.total;
    if (in.simples) {
        r.base = money(t);
        if (in.rate > 0)
            r.value = money(r.base * in.rate / 100.0);
        setPisCofins(r, in);
        return r;
    }
    if (in.rate == 0) {
        if (in.cfop.trimmed() == QLatin1String("6114"))
            r.outras = money(t);
        return r;
    }
    const bool st = isSubstitution(in.cst);
    if (st) {
        if (!in.substitute)
            return r;
        // With total 200, MVA 40, reduction 50 and rate 18, the base is 40.00 and the value 7.20.
        r.stBase = in.reduction == 0 ? money(t) : money(t * in.mva / 100.0 * in.reduction / 100.0);
        r.stValue = money(r.stBase * in.rate / 100.0);
        return r;
    }
    if (in.reduction == 0) {
        r.base = money(t);
        r.value = money(r.base * in.rate / 100.0);
        setPisCofins(r, in);
        return r;
    }
    // A reduction of 30 on 200 leaves a base of 140.00, and a rate of 18 gives 25.20.
    r.base = money(t * (100.0 - in.reduction) / 100.0);
    r.value = money(r.base * in.rate / 100.0);
    return r;
}

ItemTaxResult ItemTaxes::productPisCofins(const ItemTaxInput &in)
{
    ItemTaxResult r;
    r.pisCofinsSet = true;
    r.pisBase = r.cofinsBase = money(in.total);
    r.pisValue = text::Arredondar(3, r.pisBase * in.pisRate / 100.0);
    r.cofinsValue = text::Arredondar(3, r.cofinsBase * in.cofinsRate / 100.0);
    return r;
}

QString ItemTaxes::storedCst(const QString &cst, const QString &cfop)
{
    const QString c = cst.trimmed();
    const QString f = cfop.trimmed();
    if (c == QLatin1String("060") && (f == QLatin1String("5656") || f == QLatin1String("6656")))
        return QStringLiteral("060rep");
    return c;
}

ItemTaxes::Line ItemTaxes::line(double qtde, double unitario, double desconto)
{
    Line l;
    l.subtotal = money(qtde * unitario);
    l.total = money(l.subtotal - desconto);
    return l;
}

// Solves line() for the quantity: total 90, discount 10 and price 25 give 4.
std::optional<double> ItemTaxes::quantityForTotal(double total, double desconto, double unitario)
{
    if (unitario == 0)
        return std::nullopt;
    return text::Arredondar(4, (total + desconto) / unitario);
}

} // namespace kd::invoicing
