#pragma once

// A purchase order as one document in memory: its c000037 header, its c000038 items and
// each item's c000039 grid quantities. The order windows change the document only;
// PurchaseOrderWriter writes it in one unit of work at "Gravar", and "Cancelar" simply
// drops it.

#include "purchasing/note/purchasenote.h"

#include <QList>
#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::purchasing::orders {

// An order refused before anything is written; the text is the user's message.
class OrderRefused : public kd::Error
{
public:
    OrderRefused(const QString &text, const QString &title = QStringLiteral("Atenção"))
        : kd::Error(text)
        , m_title(title)
    {
    }
    const QString &title() const { return m_title; }

private:
    QString m_title;
};

enum OrderState { Aberto = 1, Recebido = 2, Cancelado = 3 };

// One grid cell of an item (c000039): NUMERACAO is the cell's size or colour, shown only.
struct OrderGridRow
{
    QString codigo;
    QString codgrade;
    QString numeracao;
    double qtde = 0;
    double qtdeRec = 0;

    double falta() const { return qtde - qtdeRec; }
};

// One item (c000038). CODBARRA, PRODUTO and UNIDADE are the product's, shown only.
struct OrderItem : ColumnRow
{
    QList<OrderGridRow> grid;

    QString codigo() const { return text(QStringLiteral("CODIGO")); }
    QString produto() const { return text(QStringLiteral("CODPRODUTO")); }
    double qtde() const { return number(QStringLiteral("QTDE")); }
    double unitario() const { return number(QStringLiteral("UNITARIO")); }
    double total() const { return number(QStringLiteral("TOTAL")); }
    double recebido() const { return number(QStringLiteral("RECEBIDO")); }
    double falta() const { return qtde() - recebido(); }
    // TOTAL = QTDE x UNITARIO, rounded as the column stores it.
    void computeTotal();
};

struct PurchaseOrder
{
    ColumnRow header;
    QList<OrderItem> items;
    bool isNew = true;

    QString codigo() const { return header.text(QStringLiteral("CODIGO")); }
    QString numero() const { return header.text(QStringLiteral("NUMERO")); }
    QString fornecedor() const { return header.text(QStringLiteral("CODFORNECEDOR")); }
    int situacao() const { return header.value(QStringLiteral("SITUACAO")).toInt(); }

    // A new order: NUMERO = CODIGO, state open, no items.
    static PurchaseOrder fresh(const QString &codigo);
    // The stored order with its items (by code) and their grid rows; OrderRefused when gone.
    static PurchaseOrder load(db::Connection &connection, const QString &codigo);

    int itemIndex(const QString &codigo) const;
    // ITENS and TOTAL_NOTA from the items.
    void recount();
};

// The fixed column lists of the three tables (what the writer may write).
const QStringList &orderColumns();
const QStringList &orderItemColumns();

// The text the status box shows for a state ("---" before any order).
QString stateText(int situacao);

} // namespace kd::purchasing::orders
