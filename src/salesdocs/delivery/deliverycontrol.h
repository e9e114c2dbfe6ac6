#pragma once

// What each sale still owes a customer in goods, computed from c000115 (sold minus delivered
// per sale, sale date and product), the history of a line, and the later delivery: one unit
// of work that locks the customer's row, re-reads each balance and inserts one row per line.

#include "platform/error/error.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::salesdocs {

struct PendingLine
{
    QString codvenda;
    QDateTime dataVenda;
    QString codproduto, produto, unidade;
    double vendido = 0.0, entregue = 0.0, saldo = 0.0;
    QString codcliente, nome; // the all-customers report only
};

struct DeliveryHistoryRow
{
    QDateTime dataEntrega;
    double quantidade = 0.0;
};

// One customer's lines ordered by sale date, sale and product; onlyPending keeps those with
// something left to deliver ("A Entregar"). Lines whose product is gone are not listed.
// Throws kd::db::Error.
QList<PendingLine> pendingLines(db::Connection &connection, const QString &customer,
                                bool onlyPending);
// Every customer's lines still to deliver, by customer name.
QList<PendingLine> allPendingLines(db::Connection &connection);
// The deliveries of one line (closing row included when it delivered something).
QList<DeliveryHistoryRow> deliveryHistory(db::Connection &connection, const QString &codvenda,
                                          const QString &codproduto);

struct LaterDeliveryLine
{
    QString item; // "001"
    QString codvenda;
    QDateTime dataVenda;
    QString codigo, produto, unidade;
    double vendido = 0.0, jaEntregue = 0.0, entregue = 0.0, saldo = 0.0;
};

// The quantity to deliver now set on a line: kept within what is left (sold less already
// delivered, never below 0) and the balance after it.
void setToDeliver(LaterDeliveryLine &line, double typed);

// A line asked more than its committed balance (another workstation delivered it first).
class InsufficientBalance : public kd::Error
{
public:
    InsufficientBalance();
    static QString message();
};

class LaterDeliveryWriter
{
public:
    explicit LaterDeliveryWriter(db::Connection &connection);

    // The user-log entry, written in the unit of work.
    void setUserLog(std::function<void(const QString &, int)> logUC)
    {
        m_logUC = std::move(logUC);
    }
    // Runs after each insert with the number of rows inserted so far (tests stop there).
    void setAfterInsert(std::function<void(int)> hook) { m_afterInsert = std::move(hook); }

    // One row per line, dated `now`, with nothing added to the sold quantity; all or none.
    // Throws InsufficientBalance (nothing written) or kd::db::Error (rolled back).
    void record(const QString &customer, const QString &customerName,
                const QList<LaterDeliveryLine> &lines, const QDateTime &now);

private:
    db::Connection &m_connection;
    std::function<void(const QString &, int)> m_logUC;
    std::function<void(int)> m_afterInsert;
};

} // namespace kd::salesdocs
