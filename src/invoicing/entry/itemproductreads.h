#pragma once

// The product reads of the invoice item editors (the NF-e item and the legacy invoice's
// item): the product a typed text names with its stock, its serials in stock and grid cells,
// and its PIS/COFINS rates. Rows come as maps keyed by upper-case column names. Values are
// bound parameters; failures are kd::db::Error.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::invoicing {

// A serial in stock (c000022, SITUACAO 1) and the product it belongs to, both trimmed.
struct SerialInStock
{
    QString product;
    QString serial;
};

class ItemProductReads
{
public:
    explicit ItemProductReads(db::Connection &connection);

    // The products with their stock (ESTOQUE_ATUAL) whose code is the text, else whose
    // barcode is, else whose name starts with it (in upper case).
    QList<QVariantMap> find(const QString &text) const;
    // The product of that code with its stock; none without a stock row.
    QList<QVariantMap> withStock(const QString &code) const;
    // The product's own row, without its stock.
    std::optional<QVariantMap> product(const QString &code) const;
    // Whether the product bears PIS and COFINS ("PISCOFINS" = S).
    bool pisCofins(const QString &code) const;
    // The first serial in stock so numbered.
    std::optional<SerialInStock> serialInStock(const QString &serial) const;
    // The product's serials in stock and its grid cells (c000021).
    QList<QVariantMap> serials(const QString &code) const;
    QList<QVariantMap> gridCells(const QString &code) const;
    // "CADASTRO_PRODUTO" of the configuration, trimmed ("PECAS" for a parts shop).
    QString productRegister() const;
    // The product's own PIS and COFINS rates (c000026), when it has them.
    std::optional<QPair<double, double>> pisCofinsRates(const QString &code) const;

private:
    db::Connection &m_connection;
};

} // namespace kd::invoicing
