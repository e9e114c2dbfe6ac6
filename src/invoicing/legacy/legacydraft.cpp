/*
 * Holds an invoice in memory while it is edited: a header map keyed by column name, the items, the
 * instalments and the references. A draft starts either with defaults or from the stored rows.
 * Each item change passes the difference between the old and new item to the header totals, and
 * the invoice total is then computed again. A copy of the items as loaded is kept, and comparing
 * it with the current items yields the stock movements and serial numbers still to be applied.
 */
#include "invoicing/legacy/legacydraft.h"

#include "invoicing/tables/invoicestore.h"
#include "platform/db/query.h"
#include "platform/db/rowmap.h"
#include "platform/text/numberformat.h"

#include <QSqlQuery>

#include <algorithm>

namespace kd::invoicing {

namespace {

// Columns kept to three decimals in c000061.
bool threeDecimals(const QString &column)
{
    return column == QLatin1String("PESO_BRUTO") || column == QLatin1String("PESO_LIQUIDO")
           || column == QLatin1String("VALOR_TOTAL_IPI_DEV");
}

// These columns start at 0.0 in a new draft, so the header holds a number for each total from the
// beginning.
const char *const kZeroTotals[] = {"VALOR_PRODUTOS",
                                   "TOTAL_NOTA",
                                   "BASE_CALCULO",
                                   "VALOR_ICMS",
                                   "BASE_SUB",
                                   "ICMS_SUB",
                                   "FRETE",
                                   "SEGURO",
                                   "OUTRAS_DESPESAS",
                                   "VALOR_TOTAL_IPI",
                                   "DESCONTO",
                                   "PESO_LIQUIDO",
                                   "PESO_BRUTO",
                                   "PIS",
                                   "COFINS",
                                   "OS_TOTAL_GERAL",
                                   "OS_TOTAL_ISS",
                                   "OS_ISS",
                                   "VALOR_TOTAL_IPI_DEV"};

} // namespace

LegacyInvoiceDraft LegacyInvoiceDraft::fresh(const CodeSource &codes)
{
    LegacyInvoiceDraft d;
    d.isNew = true;
    // Without a code source the draft is still usable, but its CODIGO is empty.
    d.header.insert(QStringLiteral("CODIGO"), codes ? codes(QStringLiteral("000061")) : QString());
    d.header.insert(QStringLiteral("MOVIMENTO"), QStringLiteral("S"));
    d.header.insert(QStringLiteral("SITUACAO"), 1);
    d.header.insert(QStringLiteral("SIT"), QStringLiteral("N"));
    d.header.insert(QStringLiteral("CUSTO_VENDA"), QStringLiteral("V"));
    d.header.insert(QStringLiteral("OPERACAO"), QStringLiteral("V"));
    d.header.insert(QStringLiteral("INTEGRACAO"), 0);
    d.header.insert(QStringLiteral("TIPO_FINALIDADE"), 0);
    d.header.insert(QStringLiteral("INDPRES"), 0);
    d.header.insert(QStringLiteral("FAT_QTDE_PRESTACAO"), 1);
    d.header.insert(QStringLiteral("ITENS"), 0);
    for (const char *column : kZeroTotals)
        d.header.insert(QString::fromLatin1(column), 0.0);
    return d;
}

LegacyInvoiceDraft LegacyInvoiceDraft::load(db::Connection &connection, const QString &codigo)
{
    LegacyInvoiceDraft d;
    d.isNew = false;
    const InvoiceStore store(connection, {});
    d.header = store.header(codigo);
    // An unknown code gives a draft with an empty header and no items, which is how a caller can
    // tell.
    if (d.header.isEmpty())
        return d;
    d.items = store.items(codigo);
    // A stable sort keeps the store's order among items that share a number.
    std::stable_sort(d.items.begin(), d.items.end(),
                     [](const InvoiceItem &a, const InvoiceItem &b) { return a.item < b.item; });
    // After sorting, a 0 in front means that at least one item has no number, so the whole list is
    // renumbered: 0, 0, 3 becomes 1, 2, 3.
    if (!d.items.isEmpty() && d.items.first().item == 0) {
        for (int i = 0; i < d.items.size(); ++i)
            d.items[i].item = i + 1;
    }
    // The baseline for pendingGrid(), heldSerials() and releasedSerials(). It must be taken before
    // any edit; a new draft has none, so all its items count as changes.
    d.m_loaded = d.items;
    QSqlQuery r = db::exec(connection,
                           QStringLiteral("select CODIGO, NUMNOTAREF, CHAVE from "
                                          "NFE_COMPLEMENTAR where CODNOTA = ? order by CODIGO"),
                           {codigo});
    while (r.next())
        d.references << LegacyReference{r.value(0).toString().trimmed(),
                                        r.value(1).toString().trimmed(),
                                        r.value(2).toString().trimmed()};
    QSqlQuery p = db::exec(
        connection, QStringLiteral("select * from c000117 where COD_NOTA = ? order by NUMERO"),
        {codigo});
    while (p.next())
        d.instalments << db::rowMap(p);
    return d;
}

QString LegacyInvoiceDraft::text(const QString &column) const
{
    return header.value(column).toString().trimmed();
}

double LegacyInvoiceDraft::number(const QString &column) const
{
    return header.value(column).toDouble();
}

void LegacyInvoiceDraft::setText(const QString &column, const QString &value)
{
    header.insert(column, value);
}

void LegacyInvoiceDraft::setNumber(const QString &column, double value)
{
    // Rounds on the way in, by column: 1.2346 is kept as 1.235 in PESO_BRUTO but as 1.23 in FRETE.
    header.insert(column, text::Arredondar(threeDecimals(column) ? 3 : 2, value));
}

double LegacyInvoiceDraft::totalNota() const
{
    const auto n = [this](const char *c) { return number(QString::fromLatin1(c)); };
    // Products 100, freight 10, IPI 5, ST 3 and discount 8 give 110. VALOR_ICMS is not added, and
    // the stored TOTAL_NOTA plays no part.
    return text::Arredondar(2, n("VALOR_PRODUTOS") + n("FRETE") + n("SEGURO")
                                   + n("OUTRAS_DESPESAS") + n("VALOR_TOTAL_IPI")
                                   + n("VALOR_TOTAL_IPI_DEV") + n("ICMS_SUB") + n("OS_TOTAL_GERAL")
                                   - n("DESCONTO"));
}

void LegacyInvoiceDraft::recomputeTotal()
{
    setNumber(QStringLiteral("TOTAL_NOTA"), totalNota());
}

void LegacyInvoiceDraft::recomputeServices()
{
    double sum = 0;
    for (int n = 1; n <= 6; ++n) {
        const QString k = QString::number(n);
        // Each of the six lines is rounded before it is added, so the general total matches the
        // line totals shown: 0.25 times 10.25 counts as 2.56.
        const double total = text::Arredondar(2, number(QStringLiteral("OS_QTDE") + k)
                                                     * number(QStringLiteral("OS_UNIT") + k));
        setNumber(QStringLiteral("OS_TOTAL") + k, total);
        sum += total;
    }
    setNumber(QStringLiteral("OS_TOTAL_GERAL"), sum);
    // OS_ISS is a percentage: 5 on services of 200 gives 10. This amount is not a term of
    // totalNota().
    if (number(QStringLiteral("OS_ISS")) > 0)
        setNumber(QStringLiteral("OS_TOTAL_ISS"), number(QStringLiteral("OS_ISS")) / 100.0 * sum);
    recomputeTotal();
}

void LegacyInvoiceDraft::adjust(const InvoiceItem &now, const InvoiceItem &before)
{
    // Applies only the difference, so the part of a total that did not come from this item
    // survives. With DESCONTO at 10, an item discount going from 2 to 5 gives 13.
    const auto add = [this](const char *column, double delta) {
        const QString c = QString::fromLatin1(column);
        setNumber(c, number(c) + delta);
    };
    add("PIS", now.pisValor - before.pisValor);
    add("COFINS", now.cofinsValor - before.cofinsValor);
    add("BASE_CALCULO", now.baseCalculo - before.baseCalculo);
    add("VALOR_ICMS", now.valorIcms - before.valorIcms);
    add("BASE_SUB", now.baseSub - before.baseSub);
    add("ICMS_SUB", now.icmsSub - before.icmsSub);
    add("VALOR_TOTAL_IPI", now.valorIpi - before.valorIpi);
    add("VALOR_TOTAL_IPI_DEV", now.ipiDevVlr - before.ipiDevVlr);
    add("VALOR_PRODUTOS", now.subtotal - before.subtotal);
    add("DESCONTO", now.desconto - before.desconto);
    // Item weights are per unit, so both sides are multiplied by their own quantity; a change of
    // quantity alone also moves the weight.
    add("PESO_BRUTO", now.qtde * now.pesoBruto - before.qtde * before.pesoBruto);
    add("PESO_LIQUIDO", now.qtde * now.pesoLiquido - before.qtde * before.pesoLiquido);
    // Counts the list as it is now, so callers must change items before they call adjust().
    header.insert(QStringLiteral("ITENS"), int(items.size()));
    recomputeTotal();
}

void LegacyInvoiceDraft::putItem(const InvoiceItem &item, int row)
{
    // A row outside the list, such as -1, means a new item. It gets the next number and is counted
    // against an empty item, so its full amounts enter the totals.
    if (row < 0 || row >= items.size()) {
        InvoiceItem added = item;
        added.item = nextItem();
        items << added;
        adjust(added, InvoiceItem{});
        return;
    }
    // A copy, not a reference: the row is overwritten before adjust() needs the old values.
    const InvoiceItem before = items[row];
    InvoiceItem changed = item;
    // Product, grid cell, serial, number, code and movement stay the row's own.
    changed.item = before.item;
    changed.codigo = before.codigo;
    changed.codproduto = before.codproduto;
    changed.codgrade = before.codgrade;
    changed.grade = before.grade;
    changed.serial = before.serial;
    changed.codlancamento = before.codlancamento;
    items[row] = changed;
    adjust(changed, before);
}

void LegacyInvoiceDraft::removeItem(int row)
{
    if (row < 0 || row >= items.size())
        return;
    const InvoiceItem gone = items.takeAt(row);
    // Closes the gap in the numbering: removing the second of 1, 2, 3 leaves 1, 2.
    for (int i = 0; i < items.size(); ++i)
        items[i].item = i + 1;
    // The mirror of adding: an empty item as the new side takes the removed item's amounts out of
    // the totals.
    adjust(InvoiceItem{}, gone);
}

QMap<QString, double> LegacyInvoiceDraft::gridEffect(const QList<InvoiceItem> &list) const
{
    QMap<QString, double> effect;
    if (!movesGrid())
        return effect;
    for (const InvoiceItem &i : list) {
        // Items of the same grid cell add up. Outgoing quantities count as negative, so 2 and 3 of
        // one cell give -5.
        if (!i.codgrade.isEmpty())
            effect[i.codgrade] += outgoing() ? -i.qtde : i.qtde;
    }
    return effect;
}

QMap<QString, double> LegacyInvoiceDraft::pendingGrid() const
{
    // The result is the present effect minus the loaded one. An outgoing item raised from 5 to 8
    // gives -8 + 5 = -3, so only the extra 3 are left to move.
    QMap<QString, double> pending = gridEffect(items);
    const QMap<QString, double> loaded = gridEffect(m_loaded);
    // The [] operator creates a missing cell at 0, so a removed outgoing item of 5 yields +5 and
    // returns to stock.
    for (auto it = loaded.begin(); it != loaded.end(); ++it)
        pending[it.key()] -= it.value();
    // Drops cells whose difference is nil. The tolerance absorbs floating-point residue, and
    // erase() supplies the next iterator, so the loop must not advance it again.
    for (auto it = pending.begin(); it != pending.end();) {
        if (qAbs(it.value()) < 1e-9)
            it = pending.erase(it);
        else
            ++it;
    }
    return pending;
}

QList<HeldSerial> LegacyInvoiceDraft::serialsOf(const QList<InvoiceItem> &list) const
{
    QList<HeldSerial> serials;
    // An invoice that is not outgoing reports no serials, so it neither holds nor releases any.
    if (!outgoing())
        return serials;
    for (const InvoiceItem &i : list) {
        if (!i.serial.isEmpty())
            serials << HeldSerial{i.serial, i.codproduto, i.unitario};
    }
    return serials;
}

QList<HeldSerial> LegacyInvoiceDraft::heldSerials() const
{
    QList<HeldSerial> held;
    // Serials already present at loading are left out, so saving an unchanged invoice holds
    // nothing anew.
    const QList<HeldSerial> before = serialsOf(m_loaded);
    for (const HeldSerial &s : serialsOf(items)) {
        if (!before.contains(s))
            held << s;
    }
    return held;
}

QList<HeldSerial> LegacyInvoiceDraft::releasedSerials() const
{
    QList<HeldSerial> released;
    // The reverse comparison of heldSerials(): what was loaded but is no longer in the items. A
    // new draft has nothing loaded and so releases nothing.
    const QList<HeldSerial> now = serialsOf(items);
    for (const HeldSerial &s : serialsOf(m_loaded)) {
        if (!now.contains(s))
            released << s;
    }
    return released;
}

} // namespace kd::invoicing
