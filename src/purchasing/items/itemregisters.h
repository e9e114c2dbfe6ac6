#pragma once

// What the item form and its step windows read: the product by barcode, code or the
// supplier's code, the entry CFOPs and CSTs, the configuration, the company's regime and
// rates, the price record, the brand group, grid cells, the item's serials and the yield
// definition. Reads only; typed values always as bound parameters.

#include "purchasing/items/itemattachments.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::purchasing::items {

struct ProductRow
{
    QString codigo, produto, unidade, cst, classificacao, codmarca;
    double qtdeEmbalagem = 0, precoCusto = 0, precoVenda = 0;
    bool usaGrade = false, usaSerial = false, usaRentabilidade = false, pisCofins = false;
};

struct ShopSettings
{
    QString cadastroProduto;
    int ramoAtividade = 0;
};

struct CompanyRates
{
    bool optanteSimples = false;
    double pis = 0, cofins = 0;
};

class ItemRegisters
{
public:
    explicit ItemRegisters(db::Connection &connection)
        : m_connection(connection)
    {
    }

    std::optional<ProductRow> productByBarcode(const QString &barcode) const;
    std::optional<ProductRow> product(const QString &codigo) const;
    // The product of the supplier's own code for this supplier.
    std::optional<QString> productOfSupplierCode(const QString &code,
                                                 const QString &fornecedor) const;
    bool entryCfop(const QString &cfop) const;
    bool cst(const QString &code) const;
    ShopSettings settings() const;
    CompanyRates company(const QString &codigo) const;
    // The product's price record (the first by CODIGO) by column name; none without one.
    std::optional<QVariantMap> priceRecord(const QString &produto) const;
    // The products of a brand, by code.
    QStringList brandProducts(const QString &codmarca) const;
    // The product's grid cells (code, size) by CODIGO; the stored quantities of the item.
    QList<GridQuantity> gridCells(const QString &produto, const QString &item) const;
    QList<SerialEntry> serials(const QString &item) const;
    QList<YieldPart> yieldParts(const QString &produto) const;

private:
    db::Connection &m_connection;
};

} // namespace kd::purchasing::items
