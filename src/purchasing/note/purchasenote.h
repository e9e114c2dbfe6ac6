#pragma once

// A purchase note as one document in memory: its c000087 row, its c000088 items and its
// payables. The note window, the item form and the NF-e imports change the document only;
// PurchaseNoteWriter writes it (or removes it) in one unit of work.

#include "treasury/payables/payables.h"

#include "platform/error/error.h"
#include "platform/text/money.h"
#include "platform/text/numberformat.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::purchasing {

// Quantities, unit costs and prices of goods and the note's totals keep the three places of
// their columns; amounts at the cent go by text::Money.
inline double threePlaces(double value)
{
    return text::Arredondar(3, value);
}
// The grade cells' and lots' quantities keep two places.
inline double twoPlaceQuantity(double value)
{
    return text::Arredondar(2, value);
}

// A note refused before anything is written; the text is the user's message.
class NoteRefused : public kd::Error
{
public:
    NoteRefused(const QString &text, const QString &title = QStringLiteral("Atenção"))
        : kd::Error(text)
        , m_title(title)
    {
    }
    const QString &title() const { return m_title; }

private:
    QString m_title;
};

// Columns by name, upper case, as the table holds them. Only names of the table's fixed
// column list reach SQL; values always as parameters.
class ColumnRow
{
public:
    QVariant value(const QString &column) const { return m_values.value(column); }
    QString text(const QString &column) const { return m_values.value(column).toString(); }
    double number(const QString &column) const { return m_values.value(column).toDouble(); }
    QDate date(const QString &column) const;
    bool has(const QString &column) const { return m_values.contains(column); }
    void set(const QString &column, const QVariant &value) { m_values.insert(column, value); }
    const QVariantMap &values() const { return m_values; }

private:
    QVariantMap m_values;
};

// One item (c000088). `attachments` is where the item form keeps what it adds to an item
// (grid quantities, serials, lot, yield, product and price updates, supplier code) for the
// writer's parts to write.
struct PurchaseItem : ColumnRow
{
    QVariantMap attachments;
    QString codigo() const { return text(QStringLiteral("CODIGO")); }
    QString codlancamento() const { return text(QStringLiteral("CODLANCAMENTO")); }
};

// What the form shows as the totals computed from the items (edbicms ... edtotal); the save
// copies it into the note.
struct ComputedDisplay
{
    double bicms = 0, vicms = 0, bst = 0, vst = 0, frete = 0, seguro = 0, outras = 0, especial = 0,
           ipi = 0, produtos = 0, total = 0, desconto = 0;
};

struct PurchaseNote
{
    static constexpr int kSituacao = 2;
    static inline const QString kTransport = QStringLiteral("CONHEC. TRANSPORTE");

    ColumnRow header;
    QList<PurchaseItem> items;
    // The note's payables: those stored (with a code) and those generated since (without).
    QList<payables::Payable> payables;
    bool isNew = true;
    // rtproduto: the sum of the items' TOTAL.
    double rtproduto = 0;
    ComputedDisplay display;
    // Item or payable work not yet written (the leave question asks about it).
    bool pending = false;

    QString codigo() const { return header.text(QStringLiteral("CODIGO")); }
    QString numero() const { return header.text(QStringLiteral("NUMERO")); }
    QString fornecedor() const { return header.text(QStringLiteral("CODFORNECEDOR")); }
    // The movements' CODNOTA: the note's code followed by "NE".
    QString movementDocument() const { return codigo() + QStringLiteral("NE"); }
    bool isTransport() const { return header.text(QStringLiteral("TIPO")) == kTransport; }

    // A new note with the list's inclusion defaults (code from counter "000087").
    static PurchaseNote fresh(const QString &codigo, const QDate &today);
    // The stored note with its items (by ITEM) and payables; NoteRefused when it is gone.
    static PurchaseNote load(db::Connection &connection, const QString &codigo);

    int itemIndex(const QString &codigo) const;
    // Items renumbered 001, 002 ... in their order.
    void renumber();
    // The next item number (proximo_item) as ITEM holds it.
    QString nextItemNumber() const;
    void removeItem(const QString &codigo);
};

// The fixed column lists of c000087 and c000088 (what the writer may write).
const QStringList &headerColumns();
const QStringList &itemColumns();
// The column's decimals when it is a money or quantity column, else -1.
int headerDecimals(const QString &column);
int itemDecimals(const QString &column);

} // namespace kd::purchasing
