#pragma once

// One outgoing invoice as the legacy invoice form edits it: the c000061 header as columns,
// its items, the notes a complementary NF-e refers to and its instalments of c000117, all
// in memory from the moment the form opens it. Nothing is written until the save writes the
// draft in one unit of work, so leaving the form leaves the database as it was. The stock
// the draft would move (grid cells, serials) is pending until then: it is the difference
// between the items now and the items as loaded.

#include "invoicing/tables/invoicerecords.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::invoicing {

struct LegacyReference
{
    QString codigo; // NFE_COMPLEMENTAR.CODIGO, from its own counter when the row is added
    QString numero; // NUMNOTAREF
    QString chave;
};

// A serial an outgoing draft holds for its customer; the save marks it sold only when it is
// still available then.
struct HeldSerial
{
    QString serial;
    QString codproduto;
    double precovenda = 0;
    // The same serial of the same product, whatever its price.
    bool operator==(const HeldSerial &o) const
    {
        return serial == o.serial && codproduto == o.codproduto;
    }
};

class LegacyInvoiceDraft
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    QVariantMap header; // c000061 columns, upper-case names
    QList<InvoiceItem> items;
    QList<LegacyReference> references;
    QList<QVariantMap> instalments; // c000117 rows, by NUMERO
    bool isNew = true;
    // The fiscal coupon the invoice was imported from: its movements carry the number, so the
    // coupon is not invoiced twice.
    QString numeroCupom;

    // A new invoice: MOVIMENTO "S", zero totals, CODIGO from the "000061" counter.
    static LegacyInvoiceDraft fresh(const CodeSource &codes);
    // The invoice of codigo with its rows; items ordered by ITEM and numbered from 1 when the
    // first has none. isNew is false; an empty header when it is missing.
    static LegacyInvoiceDraft load(db::Connection &connection, const QString &codigo);

    QString codigo() const { return text(QStringLiteral("CODIGO")); }
    QString text(const QString &column) const;
    double number(const QString &column) const;
    void setText(const QString &column, const QString &value);
    // Rounded to the column's two (or three) decimals.
    void setNumber(const QString &column, double value);
    bool outgoing() const { return text(QStringLiteral("MOVIMENTO")) == QLatin1String("S"); }
    bool movesGrid() const { return text(QStringLiteral("BAIXA_ESTOQUE")) == QLatin1String("S"); }

    // The one TOTAL_NOTA of the form: products + freight + insurance + other costs + IPI +
    // returned IPI + ST + services - discount.
    double totalNota() const;
    void recomputeTotal();
    // Each service row's total, their sum, the ISS and the invoice total.
    void recomputeServices();

    // The item editor's result: a new item (row -1) or the one at row. The header changes by
    // the difference against what the row held before.
    void putItem(const InvoiceItem &item, int row);
    // Removes the item, takes its values off the header and renumbers the others from 1.
    void removeItem(int row);
    int nextItem() const { return int(items.size()) + 1; }

    // Stock the draft would move on top of what the database holds: per grid cell code, the
    // change of its ESTOQUE (only when BAIXA_ESTOQUE is "S"); serials held and given back.
    QMap<QString, double> pendingGrid() const;
    QList<HeldSerial> heldSerials() const;
    QList<HeldSerial> releasedSerials() const;

private:
    void adjust(const InvoiceItem &now, const InvoiceItem &before);
    QMap<QString, double> gridEffect(const QList<InvoiceItem> &list) const;
    QList<HeldSerial> serialsOf(const QList<InvoiceItem> &list) const;

    QList<InvoiceItem> m_loaded; // the items as the database holds them
};

} // namespace kd::invoicing
