#pragma once

#include "stock/ledger/ledger.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::stock {

struct CountedProduct
{
    QString codigo;
    QString produto;
    QString codbarra;
    double estoqueMinimo = 0.0;
};

// A stock count session: walks all products (in code order) and takes the counted quantity
// of each. A count is an adjustment of the ledger, never a balance written over: for each
// counted product "Concluir" records one code-10 row of (count - the balance when it was
// counted), without a document ("000000"), valued at the product's cost, and sets the
// product's own ESTOQUE to the count. The balance row follows from the movement (a product
// that had none gets its own), so a rebuild of the balances from the movements gives the
// same figure, and sales made between counting and concluding stay counted.
//
// Nothing is written before concluir(): it writes every count of the session as one unit
// of work; a session dropped without it leaves the database as it was. Database failures
// throw kd::db::Error.
class StockCount
{
public:
    StockCount(db::Connection &connection, Ledger::CodeSource codes,
               std::function<QDateTime()> clock = &QDateTime::currentDateTime);

    // Reads the product list and stands on its first product.
    void load();
    const QList<CountedProduct> &products() const { return m_products; }
    bool isEmpty() const { return m_products.isEmpty(); }
    int position() const { return m_position; }
    const CountedProduct &current() const { return m_products.at(m_position); }
    // Stands on the product with that code; false (and stays) when there is none.
    bool moveTo(const QString &codigo);

    // The balance the window shows for the current product: its count in this session when
    // it has one, else the ledger's ESTOQUE_ATUAL (0 without a balance row).
    double shownBalance() const;

    // Takes the count of the current product (a second count replaces the first), then
    // moves to the next or the previous product; at either end of the list it stays.
    void confirmAndNext(double count);
    void confirmAndBack(double count);

    int countedProducts() const { return int(m_counts.size()); }
    // Writes the session's counts in one unit of work and ends the session; answers the
    // adjustment rows written.
    int concluir();

private:
    struct Count
    {
        double count = 0.0;
        double adjustment = 0.0;
        QDateTime when;
    };

    void confirm(double count);

    db::Connection &m_connection;
    Ledger m_ledger;
    std::function<QDateTime()> m_clock;
    QList<CountedProduct> m_products;
    int m_position = 0;
    QMap<QString, Count> m_counts;
};

} // namespace kd::stock
