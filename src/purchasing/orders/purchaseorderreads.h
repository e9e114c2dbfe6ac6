#pragma once

// The reads of the purchase order window beside the order itself: the order codes it steps
// through, the orders found by date, supplier or number, the supplier's name and e-mail, and
// the stored state of an order. Values are bound parameters; failures are kd::db::Error.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kd::db {
class Connection;
class Dataset;
} // namespace kd::db

namespace kd::purchasing::orders {

// An order as the search lists it.
struct FoundOrder
{
    QString codigo, numero;
    QDate data;
    QString fornecedor;
    double total = 0;
};

class PurchaseOrderReads
{
public:
    explicit PurchaseOrderReads(db::Connection &connection);

    // The data module's supplier dataset (the locate window's) over every supplier by name.
    static void openSuppliers(db::Dataset &suppliers);

    // Every order code, in order.
    QStringList codes() const;
    // The order's stored SITUACAO; 0 when it is not stored.
    int state(const QString &codigo) const;
    // The orders of that day, by date; of that supplier, by number; of that number.
    QList<FoundOrder> ofDay(const QDate &day) const;
    QList<FoundOrder> ofSupplier(const QString &fornecedor) const;
    QList<FoundOrder> numbered(const QString &numero) const;
    // The first other order of the same number and supplier; empty when none.
    QString sameNumber(const QString &numero, const QString &fornecedor,
                       const QString &codigo) const;

    // The supplier's name as stored; empty when there is none.
    QString supplierName(const QString &codigo) const;
    bool supplierExists(const QString &codigo) const;
    // The supplier's e-mail, trimmed.
    QString supplierEmail(const QString &codigo) const;

private:
    QList<FoundOrder> found(const QString &where, const QVariantList &params) const;

    db::Connection &m_connection;
};

} // namespace kd::purchasing::orders
