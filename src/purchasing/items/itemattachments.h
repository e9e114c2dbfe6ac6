#pragma once

// What the item form adds to an item of the document, kept in PurchaseItem::attachments until
// the note's "Gravar" writes it (itemwriterpart.h). An item copy the user cancels takes its
// attachments with it, so a cancelled item leaves nothing behind.

#include "purchasing/note/purchasenote.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace kd::purchasing::items {

// The product's last-purchase data (and cost, with alt_cus 1) from this item.
struct ProductUpdate
{
    bool alteraCusto = false;
};

// The price step's result: the c000026 record of the product (CODIGO empty for a new one),
// the product's price and cost when "Atualizar Grade e Produto" was used, and the products
// of the brand group to take the record too.
struct PriceUpdate
{
    QVariantMap record;
    bool updateProduct = false;
    double precoVenda = 0;
    double precoCusto = 0;
    QDate date;
    QStringList brandGroup;
};

struct GridQuantity
{
    QString codgrade, numeracao;
    double qtde = 0;
};

struct SerialEntry
{
    QString codigo; // empty: a new serial
    QString serial;
    double estoque = 1;
    int situacao = 1;
};

struct YieldPart
{
    QString codigo; // the c000078 row
    QString codproduto, produto;
    double rendimento = 0, quantidade = 0, valor = 0;
};

namespace attach {

void setProductUpdate(PurchaseItem &item, const ProductUpdate &update);
std::optional<ProductUpdate> productUpdate(const PurchaseItem &item);

void setPriceUpdate(PurchaseItem &item, const PriceUpdate &update);
std::optional<PriceUpdate> priceUpdate(const PurchaseItem &item);
void dropPriceUpdate(PurchaseItem &item);

// The supplier's own code of the product, to be registered for the note's supplier.
void setSupplierCode(PurchaseItem &item, const QString &code);
QString supplierCode(const PurchaseItem &item);

void setGrid(PurchaseItem &item, const QList<GridQuantity> &cells);
std::optional<QList<GridQuantity>> grid(const PurchaseItem &item);

// The item's serials as the serial form left them, and the stored ones it deleted.
void setSerials(PurchaseItem &item, const QList<SerialEntry> &serials, const QStringList &removed);
std::optional<QList<SerialEntry>> serials(const PurchaseItem &item);
QStringList removedSerials(const PurchaseItem &item);

// A processed yield split of an included item.
void setYield(PurchaseItem &item, const QList<YieldPart> &parts);
std::optional<QList<YieldPart>> yield(const PurchaseItem &item);

} // namespace attach

} // namespace kd::purchasing::items
