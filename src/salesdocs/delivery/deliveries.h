#pragma once

// What the customer takes now of each line of a sale (c000115): the lines a closing lists,
// the rule that keeps a delivered quantity between nothing and what was sold, and the rows
// recorded in the closing's own unit of work. Rows are only ever inserted.

#include <QDate>
#include <QList>
#include <QString>

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::salesdocs {

// The document the deliveries belong to; the counter sale and the invoice payment both
// hand one over.
struct DeliveryContext
{
    QString saleCode;
    QString customer;
    QDate saleDate;
};

struct DeliveryLine
{
    QString item; // "001"
    QString codigo, produto, unidade;
    double qtdeVendida = 0.0;
    double qtdeEntregue = 0.0;

    double saldo() const { return qtdeVendida - qtdeEntregue; }
};

// The typed quantity kept between 0 and the quantity sold.
double deliveredWithin(double sold, double typed);

// Lines ordered by item number; lines of no positive quantity are left out.
QList<DeliveryLine> deliveryList(QList<DeliveryLine> lines);

// One row per line in the caller's unit of work, dated with the sale date. Throws
// kd::db::Error.
void recordDeliveries(db::Connection &connection, db::Transaction &unitOfWork,
                      const DeliveryContext &context, const QList<DeliveryLine> &lines);

} // namespace kd::salesdocs
