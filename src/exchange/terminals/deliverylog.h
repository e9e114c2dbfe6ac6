#pragma once

// The change log c000058 as the terminal screens consume it. Delivery is tracked per checkout
// in its own column (C01 to C30): a row is pending for a checkout while its column is 0. Rows
// are flagged by their codes, exactly those handed over, so that a row another workstation
// appends meanwhile stays pending. A row counts as done (SITUACAO 2) only once every checkout
// taking part has it, and only such rows ever leave the log.

#include "platform/db/connection.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kd::exchange::terminals {

struct ChangeRow
{
    QString codigo;
    int tipo = 0;      // 1 product, 2 additional barcode, 4 customer, 18 NCM reload
    int movimento = 0; // 1 insertion, 2 alteration, 3 deletion
    QString codregistro;
};

class DeliveryLog
{
public:
    explicit DeliveryLog(db::Connection &connection)
        : m_connection(connection)
    {
    }

    // The rows pending for the checkout of `column`, in the order of their codes (the order
    // the changes were made). Throws std::invalid_argument for a column that is not C01-C30.
    QList<ChangeRow> pending(const QString &column) const;
    void markDelivered(const QString &column, const QStringList &codes);
    // The outcome of the update screen at the last checkout that refused the row.
    void markFailed(const QString &codigo);
    // SITUACAO 2 on the rows every one of `columns` has; nothing when `columns` is empty.
    void settle(const QStringList &columns);
    // Deletes the rows every one of `columns` has (none when `columns` is empty); answers
    // how many went.
    int removeDelivered(const QStringList &columns);

private:
    db::Connection &m_connection;
};

} // namespace kd::exchange::terminals
