/*
 * Does the arithmetic of a purchase note's totals on the document in memory. itemTotals() sums the
 * items into the header and mirrors the rounded results in note.display, which the save later
 * copies back. specialItems() works out the ICMS of the special items and brings it into the same
 * header total. typedNoteTotal() keeps a separate total from the typed CONF_ columns, so that
 * paper and computation can be compared. A column that is absent reads as zero in these sums.
 */
#include "purchasing/note/notetotals.h"

#include "platform/text/numberformat.h"

namespace kd::purchasing {

namespace {

// Each name needs its VALOR, BASE, ALIQUOTA and ICMS columns in the header, because
// specialColumn() builds their names from it; a misspelt entry would read as zero without an
// error.
const char *const kSpecialItems[] = {"FRETE", "SEGURO", "PIS", "COMPLEMENTO", "SERVICO", "OUTRAS"};

QString specialColumn(const char *item, const char *part)
{
    return QStringLiteral("ITEM_%1_%2").arg(QLatin1String(item), QLatin1String(part));
}

} // namespace

void typedNoteTotal(ColumnRow &h, TypedField left)
{
    const auto n = [&h](const char *column) { return h.number(QLatin1String(column)); };
    // Both amounts must be positive, which also keeps the division off zero. 30.00 withheld on a
    // typed ICMS of 120.00 gives 25.
    if (left == TypedField::IcmsRetido && n("CONF_ICMSRETIDO") > 0 && n("CONF_VALORICMS") > 0)
        h.set(QStringLiteral("CONF_ICMSREDITO_PERC"),
              n("CONF_ICMSRETIDO") * 100 / n("CONF_VALORICMS"));
    const double st = n("CONF_ICMSRETIDO") > 0 ? n("CONF_ICMSRETIDO") : n("CONF_VALORSUB");
    const double special = left == TypedField::Produtos ? n("ITEM_ESPECIAL_TOTAL")
                                                        : n("CONF_ITEM_ESPECIAL");
    // Products 1000.00, typed ST 50.00, freight 30.00 and IPI 20.00 give 1100.00; with an applied
    // discount of 10.00 the result is 1090.00.
    double total = n("CONF_TOTALPRODUTOS") + st + n("CONF_FRETE") + n("CONF_SEGURO")
                   + n("CONF_OUTRAS") + special + n("CONF_IPI");
    if (h.value(QStringLiteral("DESCONTO_INCIDENTE")).toInt() == 1)
        total -= n("CONF_DESCONTO");
    h.set(QStringLiteral("CONF_TOTALNOTA"), threePlaces(total));
}

void specialItems(PurchaseNote &note)
{
    ColumnRow &h = note.header;
    double values = 0, icms = 0;
    for (const char *item : kSpecialItems) {
        const double value = h.number(specialColumn(item, "VALOR"));
        if (value > 0) {
            double base = h.number(specialColumn(item, "BASE"));
            // The base is written back to the header, so it stays fixed if the value changes
            // afterwards. Value 200.00 with base 0 and rate 18 gives base 200.00 and ICMS 36.00.
            if (base == 0) {
                base = value;
                h.set(specialColumn(item, "BASE"), base);
            }
            const double rate = h.number(specialColumn(item, "ALIQUOTA"));
            if (base > 0 && rate > 0)
                h.set(specialColumn(item, "ICMS"), text::roundToCents(rate / 100 * base));
        }
        values += value;
        // Added whether or not it was computed above, so an ICMS already in the header counts even
        // when the item has no rate.
        icms += h.number(specialColumn(item, "ICMS"));
    }
    h.set(QStringLiteral("ITEM_ESPECIAL_VALOR"), text::roundToCents(values));
    h.set(QStringLiteral("ITEM_ESPECIAL_TOTAL"), text::roundToCents(icms));
    const auto n = [&h](const char *column) { return h.number(QLatin1String(column)); };
    // The special items enter the note total by their ICMS; the sum of their values is kept in
    // ITEM_ESPECIAL_VALOR and is not added.
    const double total = n("TOTAL_PRODUTOS") + n("FRETE") + n("SEGURO") + n("OUTRAS") + n("IPI")
                         + n("VALOR_SUB") + n("ITEM_ESPECIAL_TOTAL");
    h.set(QStringLiteral("TOTAL_NOTA"), threePlaces(total));
    note.display.total = h.number(QStringLiteral("TOTAL_NOTA"));
    note.display.especial = h.number(QStringLiteral("ITEM_ESPECIAL_TOTAL"));
}

// Has to run again after the items change. It reads ITEM_ESPECIAL_TOTAL without computing it, so
// specialItems() must come first when the special items have changed as well.
void itemTotals(PurchaseNote &note, double typedDiscount)
{
    struct Sum
    {
        const char *header;
        const char *item;
    };
    static const Sum sums[] = {
        {"ICMS_OUTRAS", "ICMS_OUTRAS"},
        {"BASE_ICMS", "ICMS_BASE"},
        {"VALOR_ICMS", "ICMS_VALOR"},
        {"BASE_SUB", "SUB_BASE"},
        {"VALOR_SUB", "SUB_VALOR"},
        {"FRETE", "FRETE"},
        {"SEGURO", "SEGURO"},
        {"OUTRAS", "OUTRAS"},
        {"IPI", "IPI_VALOR"},
        {"CREDITO_ICMS", "CREDITO_ICMS"},
        {"PIS", "PIS"},
        {"COFINS", "COFINS"},
        {"TOTAL_PRODUTOS", "SUBTOTAL"},
    };
    ColumnRow &h = note.header;
    double isento = 0, desconto = 0;
    // Reset because the loop adds to it; without this a second run would double the sum that
    // load() or an earlier run left.
    note.rtproduto = 0;
    QList<double> totals(int(std::size(sums)), 0.0);
    for (const PurchaseItem &item : std::as_const(note.items)) {
        for (int i = 0; i < int(std::size(sums)); ++i)
            totals[i] += item.number(QLatin1String(sums[i].item));
        isento += item.number(QStringLiteral("ICMS_ISENTO"))
                  + item.number(QStringLiteral("ICMS_NAOTRIBUTADO"));
        desconto += item.number(QStringLiteral("DESCONTO"));
        note.rtproduto += item.number(QStringLiteral("TOTAL"));
    }
    // Rounding comes once, after the summing, so the rounding errors of single items do not add
    // up.
    for (int i = 0; i < int(std::size(sums)); ++i)
        h.set(QLatin1String(sums[i].header), threePlaces(totals[i]));
    h.set(QStringLiteral("ICMS_ISENTO"), text::roundToCents(isento));
    // A discount typed but not yet taken into the field counts as none.
    if (typedDiscount > 0 && !(h.number(QStringLiteral("CONF_DESCONTO")) > 0))
        desconto = 0;
    h.set(QStringLiteral("DESCONTO"), threePlaces(desconto));
    const auto n = [&h](const char *column) { return h.number(QLatin1String(column)); };
    // Works from the header columns just written, so the note total is the sum of the rounded
    // parts that the display shows.
    h.set(QStringLiteral("TOTAL_NOTA"),
          threePlaces(n("TOTAL_PRODUTOS") + n("FRETE") + n("SEGURO") + n("OUTRAS")
                      + n("ITEM_ESPECIAL_TOTAL") + n("IPI") + n("VALOR_SUB") - n("DESCONTO")));
    h.set(QStringLiteral("ITENS"), int(note.items.size()));
    ComputedDisplay &d = note.display;
    d.desconto = n("DESCONTO");
    d.bicms = n("BASE_ICMS");
    d.vicms = n("VALOR_ICMS");
    d.ipi = n("IPI");
    d.bst = n("BASE_SUB");
    d.vst = n("VALOR_SUB");
    d.frete = n("FRETE");
    d.especial = n("ITEM_ESPECIAL_TOTAL");
    d.seguro = n("SEGURO");
    d.outras = n("OUTRAS");
    d.produtos = n("TOTAL_PRODUTOS");
    d.total = n("TOTAL_NOTA");
}

// The discount comes from the plain DESCONTO column, because storeTotals() writes no CONF_ column
// for it.
ComputedDisplay storedDisplay(const ColumnRow &h)
{
    const auto n = [&h](const char *column) { return h.number(QLatin1String(column)); };
    ComputedDisplay d;
    d.bicms = n("CONF_BASEICMS");
    d.vicms = n("CONF_VALORICMS");
    d.ipi = n("CONF_IPI");
    d.bst = n("CONF_BASESUB");
    d.vst = n("CONF_VALORSUB");
    d.frete = n("CONF_FRETE");
    d.especial = n("CONF_ITEM_ESPECIAL");
    d.seguro = n("CONF_SEGURO");
    d.outras = n("CONF_OUTRAS");
    d.produtos = n("CONF_TOTALPRODUTOS");
    d.desconto = n("DESCONTO");
    d.total = n("CONF_TOTALNOTA");
    return d;
}

// Rules out just the opposite digit: within one state 2102 fails and 1102 passes, outside it the
// reverse. An empty code, or one with another first digit, fits both cases, and two blank states
// count as the same state.
bool cfopFitsStates(const QString &cfop, const QString &supplierUf, const QString &companyUf)
{
    const bool sameState = supplierUf.trimmed().compare(companyUf.trimmed(), Qt::CaseInsensitive)
                           == 0;
    const QString t = cfop.trimmed();
    if (sameState)
        return !t.startsWith(QLatin1Char('2'));
    return !t.startsWith(QLatin1Char('1'));
}

} // namespace kd::purchasing
