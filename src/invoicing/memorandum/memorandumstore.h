#pragma once

// The export memoranda (c000094) and the sender's invoice of each (c000095, one row per
// memorandum), with the invoices a memorandum refers to. Every value is a bound parameter.
// The save and the delete are one unit of work each: all or nothing. Database errors throw
// kd::db::Error.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::invoicing::memorandum {

struct ExportedProduct
{
    double qtde = 0;
    QString unidade, produto;
    double unitario = 0, total = 0;
};

// The export invoice: an exit invoice of the working branch.
struct ExportInvoice
{
    QString codigo, numero, modelo, serie;
    QDate data;
    QList<ExportedProduct> items;
};

// The sender's own invoice, as this shop entered it (an entry invoice of the sender).
struct SenderInvoice
{
    QString numero, modelo;
    QDate data;
    double quantidade = 0; // its items' quantities
    QString codfornecedor, fornecedor;
};

class MemorandumStore
{
public:
    explicit MemorandumStore(db::Connection &connection);

    // The highest CODIGO of c000094 plus one, six digits; "000001" for none. Whatever a
    // list shows, so a filtered list never proposes a number in use.
    QString nextNumber() const;
    // By number (filled to six digits) among the exit invoices of the branch (every branch
    // when it is empty).
    std::optional<ExportInvoice> exportInvoice(const QString &numero, const QString &branch) const;
    // The entry invoice of that number whose customer is the sender.
    std::optional<SenderInvoice> senderInvoice(const QString &numero, const QString &sender) const;
    // Whether a memorandum other than `except` names the invoice number.
    bool hasMemorandum(const QString &notafiscal, const QString &except = {}) const;
    // The c000094 row; empty when there is none.
    QVariantMap memorandum(const QString &codigo) const;
    // Its c000095 row, if any.
    std::optional<SenderInvoice> memorandumSender(const QString &codigo) const;

    // Writes the memorandum `columns` (c000094 columns, without the carrier's address,
    // which is copied from c000010) and its sender invoice. A new one takes nextNumber()
    // inside the unit of work; a changed one keeps columns["CODIGO"] and its sender invoice
    // is replaced. Returns the number. Throws on any error after rolling all of it back.
    QString save(QVariantMap columns, const std::optional<SenderInvoice> &sender, bool include);
    // Deletes the memorandum's c000095 row and then its c000094 row, in one unit of work.
    void remove(const QString &codigo);

private:
    db::Connection &m_connection;
};

} // namespace kd::invoicing::memorandum
