#pragma once

// The one writer of purchase orders. A save writes, in one kd::db::Transaction: the header
// (insert or update), the items and grid rows as the document holds them (those the
// document no longer has are gone), and the user-log line of the inclusion or change. A
// removal deletes grid rows, items, the log line and the header in one unit as well. A state
// change is one unit conditional on the state read, so that two workstations never cross a
// closed and a cancelled order. Errors: OrderRefused (no items, an order deleted meanwhile)
// and kd::db::Error; either way nothing is written.

#include "purchasing/orders/purchaseorder.h"

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::purchasing::orders {

class PurchaseOrderWriter
{
public:
    // logUC(text, kind) on the writer's connection, inside its transaction.
    using UserLog = std::function<void(const QString &text, int kind)>;
    // State: after a state change's update, before its commit.
    enum class Step { Header, Items, Grid, State };
    using StepHook = std::function<void(Step)>;

    PurchaseOrderWriter(db::Connection &connection, UserLog userLog);

    void setStepHook(StepHook hook) { m_hook = std::move(hook); }

    // Writes the document; on success it is the stored order (no longer new).
    void save(PurchaseOrder &order);
    void remove(const PurchaseOrder &order);
    // SITUACAO from `from` to `to` when the stored order still stands in `from`; false
    // when another workstation changed or deleted it first (nothing is written then).
    bool changeState(const QString &codigo, int from, int to);

    // Another order of the supplier with the same number.
    static bool duplicateExists(db::Connection &connection, const PurchaseOrder &order);
    static QString emptyMessage()
    {
        return QStringLiteral("Não há nenhum produto lançado para esta nota! Impossível GRAVAR!");
    }

private:
    void writeDocument(const PurchaseOrder &order);
    void step(Step s);

    db::Connection &m_connection;
    UserLog m_userLog;
    StepHook m_hook;
};

} // namespace kd::purchasing::orders
