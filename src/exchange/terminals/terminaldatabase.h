#pragma once

// A checkout's own database, reached over the network. Every write is one short transaction
// of its own, so that a refused record leaves nothing half written; a write that waits on a
// record the checkout's program holds is cancelled after the settings' lock wait and counts
// as refused, never as a hang. Values are always bound.

#include "exchange/terminals/terminalsettings.h"
#include "platform/db/connection.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>

#include <functional>
#include <memory>

namespace kd::exchange::terminals {

class TerminalDatabase
{
public:
    enum class Outcome {
        Done,
        Refused, // a record held by the checkout, or the lock wait ran out: try again later
        Failed,  // any other error
    };

    TerminalDatabase(const TerminalSettings &settings, const QString &label);
    ~TerminalDatabase();

    // Throws db::Error when the checkout cannot be reached (the text never holds the password).
    void connect(const QString &host, const QString &database);
    void disconnect();
    bool isConnected() const;

    // One attempt of `work` in a transaction of its own; *error gets the reason of a failure.
    Outcome attempt(const std::function<void(db::Connection &)> &work, QString *error);

    // The writes of the screens. `product` and `customer` are rows of the main database.
    // Each answers true when the row was there to be overwritten (false: inserted).
    static bool writeProduct(db::Connection &terminal, const QSqlRecord &product, bool promotions);
    static void deleteProduct(db::Connection &terminal, const QString &code);
    static bool writeBarcode(db::Connection &terminal, const QSqlRecord &barcode);
    static void deleteBarcode(db::Connection &terminal, const QString &code);
    static bool writeCustomer(db::Connection &terminal, const QSqlRecord &customer);
    static void deleteCustomer(db::Connection &terminal, const QString &code);
    static void stampLastLoad(db::Connection &terminal, const QDate &day);

private:
    const TerminalSettings &m_settings;
    std::unique_ptr<db::Connection> m_connection;
};

} // namespace kd::exchange::terminals
