#pragma once

// The invoice tables c000061, c000062, c000061_1 and NFE_COMPLEMENTAR and the receivables
// an invoice leaves in c000049, for every writer and reader of invoices. Every value is a
// bound parameter; column names come only from this program (checked as plain names). The
// writes run in the caller's unit of work on the connection; nothing here commits. Database
// errors throw kd::db::Error.

#include "invoicing/tables/invoicerecords.h"

#include "platform/error/error.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::invoicing {

// A receivable of the invoice was already received: its payment can no longer be re-made.
class PaymentReceived : public kd::Error
{
public:
    PaymentReceived();
};

struct InvoiceReceivables
{
    QString customer;
    QDate emission;
    int days = 0;
};

class InvoiceStore
{
public:
    // A fresh record code of a counter (Tfrmmodulo::codifica or a Codifica of the thread).
    using CodeSource = std::function<QString(const QString &counter)>;

    // Counters of the payment rows and the referenced notes.
    static const QString kPaymentCounter;   // "061_1"
    static const QString kReferenceCounter; // "NFECOM"

    // count fresh codes of a counter taken in one step (Tfrmmodulo::codificaVarios).
    using CodeBlockSource = std::function<QStringList(const QString &counter, int count)>;

    InvoiceStore(db::Connection &connection, CodeSource codes);
    // The items' codes are then taken all at once: on a server each code is a committed
    // transaction of its own, and those of a long invoice were most of its save.
    void setCodeBlocks(CodeBlockSource blocks) { m_blocks = std::move(blocks); }

    // The header row; empty when there is none.
    QVariantMap header(const QString &codigo) const;
    // Inserts the header (columns hold CODIGO) or updates the one of codigo.
    void insertHeader(const QVariantMap &columns);
    void updateHeader(const QString &codigo, const QVariantMap &columns);

    // The items in the order the database returns them.
    QList<InvoiceItem> items(const QString &codigo) const;
    // Deletes the invoice's items and inserts these, each with a code of "000062".
    void replaceItems(const QString &codigo, const QList<InvoiceItem> &items);

    QList<ReferencedNote> references(const QString &codigo) const;
    // The invoice's references become these (each with a code of "NFECOM").
    void replaceReferences(const QString &codigo, const QString &numero, const QDate &data,
                           const QList<ReferencedNote> &notes);

    // The c000061_1 row, as columns; empty when there is none.
    QVariantMap payment(const QString &codigo) const;
    // One c000061_1 row for the split (the old one deleted), and one open receivable per
    // line with CODVENDA "NF" + codigo (the old ones deleted). Throws PaymentReceived, before
    // changing anything, when one of the old receivables was received.
    void replacePayment(const QString &codigo, const PaymentSplit &split,
                        const InvoiceReceivables &receivables);
    // The invoice's instalments (c000117, the NF-e's duplicates) become one per line of the
    // split, numbered in order, each due on its line's date; none when `lines` is empty.
    void replaceInstalments(const QString &codigo, const QString &numero,
                            const QList<PaymentLine> &lines,
                            const InvoiceReceivables &receivables);
    // Deletes the invoice's receivables ("NF" + codigo) and its payment row.
    void removePayment(const QString &codigo);

private:
    void insert(const QString &table, const QVariantMap &columns);

    db::Connection &m_connection;
    CodeSource m_codes;
    CodeBlockSource m_blocks;
};

} // namespace kd::invoicing
