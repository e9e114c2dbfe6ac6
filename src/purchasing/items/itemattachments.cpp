/*
 * Packs the item form's results into the attachments of a PurchaseItem as plain variants and
 * unpacks them into typed structures again. Each kind of data has its own key, and the serials use
 * two. A setter replaces the whole entry, and a getter builds a fresh copy, so changing what it
 * returns does not touch the item. Where a getter returns an optional, nullopt means the entry was
 * not set, which differs from one set to an empty list. The field names inside an entry must match
 * between its setter and its getter.
 */
#include "purchasing/items/itemattachments.h"

#include <QVariantList>

namespace kd::purchasing::items::attach {

namespace {

// All the entries share one map, so these keys must stay distinct; a repeated one would make one
// setter overwrite another's data.
const QString kProduct = QStringLiteral("produto");
const QString kPrice = QStringLiteral("preco");
const QString kSupplierCode = QStringLiteral("codigoFornecedor");
const QString kGrid = QStringLiteral("grade");
const QString kSerials = QStringLiteral("seriais");
const QString kSerialsRemoved = QStringLiteral("seriaisExcluidos");
const QString kYield = QStringLiteral("rentabilidade");

} // namespace

// The entry is stored even when alteraCusto is false, because its presence alone is information:
// the getter then returns a value holding false, not nullopt.
void setProductUpdate(PurchaseItem &item, const ProductUpdate &update)
{
    item.attachments.insert(kProduct,
                            QVariantMap{{QStringLiteral("alteraCusto"), update.alteraCusto}});
}

std::optional<ProductUpdate> productUpdate(const PurchaseItem &item)
{
    if (!item.attachments.contains(kProduct))
        return std::nullopt;
    return ProductUpdate{
        item.attachments.value(kProduct).toMap().value(QStringLiteral("alteraCusto")).toBool()};
}

void setPriceUpdate(PurchaseItem &item, const PriceUpdate &u)
{
    // The record goes in as a nested map with its columns untouched. A second call replaces
    // everything, so fill the whole structure each time.
    item.attachments.insert(kPrice, QVariantMap{{QStringLiteral("record"), u.record},
                                                {QStringLiteral("updateProduct"), u.updateProduct},
                                                {QStringLiteral("precoVenda"), u.precoVenda},
                                                {QStringLiteral("precoCusto"), u.precoCusto},
                                                {QStringLiteral("date"), u.date},
                                                {QStringLiteral("brandGroup"), u.brandGroup}});
}

std::optional<PriceUpdate> priceUpdate(const PurchaseItem &item)
{
    if (!item.attachments.contains(kPrice))
        return std::nullopt;
    // A field missing from the map does not fail: it reads as an empty map, false, 0, an invalid
    // date or an empty list.
    const QVariantMap m = item.attachments.value(kPrice).toMap();
    PriceUpdate u;
    u.record = m.value(QStringLiteral("record")).toMap();
    u.updateProduct = m.value(QStringLiteral("updateProduct")).toBool();
    u.precoVenda = m.value(QStringLiteral("precoVenda")).toDouble();
    u.precoCusto = m.value(QStringLiteral("precoCusto")).toDouble();
    u.date = m.value(QStringLiteral("date")).toDate();
    u.brandGroup = m.value(QStringLiteral("brandGroup")).toStringList();
    return u;
}

// After this priceUpdate() returns nullopt. Removing an entry that was never set does nothing.
void dropPriceUpdate(PurchaseItem &item)
{
    item.attachments.remove(kPrice);
}

// The code is stored trimmed, " A12 " as "A12", and a blank one deletes the entry, so a code set
// earlier can be cleared.
void setSupplierCode(PurchaseItem &item, const QString &code)
{
    if (code.trimmed().isEmpty())
        item.attachments.remove(kSupplierCode);
    else
        item.attachments.insert(kSupplierCode, code.trimmed());
}

// An empty result means no code: the setter never stores a blank one, so no optional is needed.
QString supplierCode(const PurchaseItem &item)
{
    return item.attachments.value(kSupplierCode).toString();
}

// An empty list is still stored, so grid() then returns an empty list instead of nullopt.
void setGrid(PurchaseItem &item, const QList<GridQuantity> &cells)
{
    QVariantList list;
    for (const GridQuantity &c : cells)
        list << QVariantMap{{QStringLiteral("CODGRADE"), c.codgrade},
                            {QStringLiteral("NUMERACAO"), c.numeracao},
                            {QStringLiteral("QTDE"), c.qtde}};
    item.attachments.insert(kGrid, list);
}

std::optional<QList<GridQuantity>> grid(const PurchaseItem &item)
{
    if (!item.attachments.contains(kGrid))
        return std::nullopt;
    QList<GridQuantity> cells;
    for (const QVariant &v : item.attachments.value(kGrid).toList()) {
        const QVariantMap m = v.toMap();
        // Filled by position, so the order must follow the members of GridQuantity. The two
        // strings could be swapped without a compile error.
        cells.append({m.value(QStringLiteral("CODGRADE")).toString(),
                      m.value(QStringLiteral("NUMERACAO")).toString(),
                      m.value(QStringLiteral("QTDE")).toDouble()});
    }
    return cells;
}

// Both entries are written on each call, so removed must carry the full list of deletions: an
// empty one wipes those stored earlier.
void setSerials(PurchaseItem &item, const QList<SerialEntry> &serials, const QStringList &removed)
{
    QVariantList list;
    for (const SerialEntry &s : serials)
        list << QVariantMap{{QStringLiteral("CODIGO"), s.codigo},
                            {QStringLiteral("SERIAL"), s.serial},
                            {QStringLiteral("ESTOQUE"), s.estoque},
                            {QStringLiteral("SITUACAO"), s.situacao}};
    item.attachments.insert(kSerials, list);
    item.attachments.insert(kSerialsRemoved, removed);
}

std::optional<QList<SerialEntry>> serials(const PurchaseItem &item)
{
    if (!item.attachments.contains(kSerials))
        return std::nullopt;
    QList<SerialEntry> list;
    for (const QVariant &v : item.attachments.value(kSerials).toList()) {
        const QVariantMap m = v.toMap();
        // Values are given for all four members, so the defaults of SerialEntry do not apply: a
        // missing ESTOQUE or SITUACAO would read as 0, not 1.
        list.append({m.value(QStringLiteral("CODIGO")).toString(),
                     m.value(QStringLiteral("SERIAL")).toString(),
                     m.value(QStringLiteral("ESTOQUE")).toDouble(),
                     m.value(QStringLiteral("SITUACAO")).toInt()});
    }
    return list;
}

// Empty both when nothing was removed and when the serials were never set; serials() tells the two
// apart.
QStringList removedSerials(const PurchaseItem &item)
{
    return item.attachments.value(kSerialsRemoved).toStringList();
}

// Keeps the parts in the order given, and yield() returns them in that order. An empty list counts
// as a split that was set.
void setYield(PurchaseItem &item, const QList<YieldPart> &parts)
{
    QVariantList list;
    for (const YieldPart &p : parts)
        list << QVariantMap{{QStringLiteral("CODIGO"), p.codigo},
                            {QStringLiteral("CODPRODUTO"), p.codproduto},
                            {QStringLiteral("PRODUTO"), p.produto},
                            {QStringLiteral("RENDIMENTO"), p.rendimento},
                            {QStringLiteral("QUANTIDADE"), p.quantidade},
                            {QStringLiteral("VALOR"), p.valor}};
    item.attachments.insert(kYield, list);
}

std::optional<QList<YieldPart>> yield(const PurchaseItem &item)
{
    if (!item.attachments.contains(kYield))
        return std::nullopt;
    QList<YieldPart> parts;
    for (const QVariant &v : item.attachments.value(kYield).toList()) {
        const QVariantMap m = v.toMap();
        // Three strings and then three numbers, in the member order of YieldPart; a swap within
        // either group would compile and mix up the values silently.
        parts.append({m.value(QStringLiteral("CODIGO")).toString(),
                      m.value(QStringLiteral("CODPRODUTO")).toString(),
                      m.value(QStringLiteral("PRODUTO")).toString(),
                      m.value(QStringLiteral("RENDIMENTO")).toDouble(),
                      m.value(QStringLiteral("QUANTIDADE")).toDouble(),
                      m.value(QStringLiteral("VALOR")).toDouble()});
    }
    return parts;
}

} // namespace kd::purchasing::items::attach
