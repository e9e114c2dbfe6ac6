#pragma once

// The reads of the write-off window beside the document itself: the products a typed code,
// barcode or description names, the description cell's choices, the names of the customer,
// seller and branch, and the issuer the printout heads with. Values are bound parameters;
// failures are kd::db::Error.

#include "platform/report/rowset.h"

#include <QList>
#include <QString>

#include <optional>

namespace kd::db {
class Connection;
class Dataset;
} // namespace kd::db

namespace kd::stock {

// A product as a write-off line takes it.
struct WriteOffProduct
{
    QString codigo, produto, unidade;
    double precoVenda = 0;
    double precoCusto = 0;
};

// A choice of the description cell: the product with its stock summed over the branches.
struct WriteOffChoice
{
    QString produto, codigo, unidade;
    double estoque = 0;
    double precoVenda = 0;
};

class WriteOffReads
{
public:
    explicit WriteOffReads(db::Connection &connection);

    // The window's dataset over every write-off code, in order.
    static void openCodes(db::Dataset &headers);

    // The first product by name of that code, of that barcode, or whose description begins
    // with the text.
    std::optional<WriteOffProduct> byCode(const QString &code) const;
    std::optional<WriteOffProduct> byBarcode(const QString &barcode) const;
    std::optional<WriteOffProduct> byDescription(const QString &start) const;
    // The first 30 products by name whose description begins with the text (upper-cased).
    QList<WriteOffChoice> choices(const QString &typed) const;

    // The names of a customer, a seller and a branch; empty when there is none.
    QString customerName(const QString &code) const;
    QString sellerName(const QString &code) const;
    QString branchName(const QString &code) const;

    // The issuer (C999999) the printout reads.
    report::RowSet issuer() const;

private:
    std::optional<WriteOffProduct> product(const QString &where, const QString &value) const;
    QString name(const QString &select, const QString &code) const;

    db::Connection &m_connection;
};

} // namespace kd::stock
