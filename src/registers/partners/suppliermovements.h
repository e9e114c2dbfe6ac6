#pragma once

// What the supplier register's pages and its purchases window list of a supplier: its
// purchase invoices, the items and instalments of one of them, its own product codes, the
// purchase suggestion from sales and stock, and the items bought in a period. Each read opens
// the dataset a window's grid shows over its statement, every value a bound parameter;
// database failures throw kd::db::Error.

#include <QDate>
#include <QString>

namespace kd::db {
class Connection;
class Dataset;
} // namespace kd::db

namespace kd::partners {

class SupplierMovements
{
public:
    explicit SupplierMovements(db::Connection &connection);

    // The supplier's purchase invoices (c000087) by entry date and number.
    void openInvoices(db::Dataset &notas, const QString &supplier) const;
    // The items of one invoice (c000088) in the order they were typed.
    void openInvoiceItems(db::Dataset &itens, const QString &invoice) const;
    // The invoice's payables of the supplier (c000046), linked by the invoice's code or by
    // its number: the open ones by due date, the paid ones by payment date.
    enum class Instalments { Open, Paid };
    void openInstalments(db::Dataset &parcelas, Instalments which, const QString &invoice,
                         const QString &number, const QString &supplier) const;
    // The supplier's codes for the products (fornecedor_codigo) with the product's name.
    void openProductCodes(db::Dataset &codigos, const QString &supplier) const;
    // The supplier's active products with their stock and their sales from inicio to fim,
    // both days included.
    void openSuggestion(db::Dataset &sugestao, const QString &supplier, const QDate &inicio,
                        const QDate &fim) const;
    // The items bought from the supplier from inicio to fim, both days included, with the
    // product's unit and stock; numero (zero-filled) limits them to one invoice, empty and
    // "000000" take every invoice.
    void openPurchases(db::Dataset &itens, const QString &supplier, const QDate &inicio,
                       const QDate &fim, const QString &numero) const;

private:
    db::Connection &m_connection;
};

} // namespace kd::partners
