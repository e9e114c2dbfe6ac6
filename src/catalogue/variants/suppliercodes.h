#pragma once

// The codes under which each supplier sells a product (FORNECEDOR_CODIGO), written for the
// supplier-codes window: each write is a unit of work of its own on the given connection
// (or joins one already open there). Database failures throw kd::db::Error.

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::catalogue {

class SupplierCodes
{
public:
    explicit SupplierCodes(db::Connection &connection);

    // The supplier's reference for the product, with its price. False, and nothing written,
    // when the supplier already has that reference for the product.
    bool add(const QString &supplier, const QString &product, const QString &reference,
             double price);
    // The row (supplier, product, reference) gets its new supplier, reference and price.
    void change(const QString &supplier, const QString &product, const QString &reference,
                const QString &newSupplier, const QString &newReference, double price);
    void remove(const QString &supplier, const QString &product, const QString &reference);

private:
    db::Connection &m_connection;
};

} // namespace kd::catalogue
