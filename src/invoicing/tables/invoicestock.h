#pragma once

// What an invoice does to stock: one movement per item through kd::stock::Ledger (code 2 on
// an outgoing invoice, 1 on an incoming one; the balance follows from the triggers), the
// item's grid cell when the invoice moves grid stock (BAIXA_ESTOQUE "S"), and its serial
// marked sold on an outgoing invoice, found by the serial's text and the product. The
// reversal gives exactly that back. Runs in the caller's unit of work; commits nothing.

#include "invoicing/tables/invoicerecords.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::invoicing {

struct InvoiceStockHeader
{
    QString codigo;
    QString numero;
    QString customer;
    QString customerName;
    QDate data;
    bool outgoing = true;  // MOVIMENTO "S"
    bool movesGrid = true; // BAIXA_ESTOQUE "S"
    QString model = QStringLiteral("55");
};

class InvoiceStock
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    InvoiceStock(db::Connection &connection, CodeSource codes);

    // Writes the movements and sets each item's CODLANCAMENTO to its movement's code.
    void move(const InvoiceStockHeader &header, QList<InvoiceItem> &items);
    // Deletes the items' movements (those not "XXXXXX"), gives grid cells back and releases
    // serials.
    void giveBack(const InvoiceStockHeader &header, const QList<InvoiceItem> &items);

private:
    void changeCell(const InvoiceItem &item, double delta);

    db::Connection &m_connection;
    CodeSource m_codes;
};

} // namespace kd::invoicing
