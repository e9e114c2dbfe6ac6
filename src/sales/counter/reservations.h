#pragma once

// Reservation of the unit a sale line takes: a serial record of c000022 or a grid cell of
// c000021. Every change is one conditional update, so two terminals never both take the same
// serial: a sale only marks a serial that is still available, a release only frees one that
// is still sold. Runs in the caller's unit of work on the connection; commits nothing.

#include "platform/db/error.h"

#include <QDate>
#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::sales {

// The serial was taken (or freed) by another terminal meanwhile: nothing was changed.
class ReservationLost : public db::Error
{
public:
    explicit ReservationLost(const QString &text)
        : db::Error(text)
    {
    }
};

struct SerialBuyer
{
    QString clientName;
    QString clientCode;
    QDate saleDate;
    QString saleCode;
    double price = 0.0;
};

class Reservations
{
public:
    explicit Reservations(db::Connection &connection)
        : m_connection(connection)
    {
    }

    // SITUACAO 1 -> 2 with the buyer; throws ReservationLost when the serial is not available.
    void sellSerial(const QString &serialCode, const SerialBuyer &buyer);
    // SITUACAO 2 -> 1, buyer cleared; false when it was not sold (nothing changed).
    bool releaseSerial(const QString &product, const QString &serial);
    // A serial brought back (2 -> 1); throws ReservationLost when it is not sold.
    void returnSerial(const QString &serialCode);
    // Undoes a return (1 -> 2); false when it was sold again meanwhile.
    bool undoReturnSerial(const QString &product, const QString &serial);

    // ESTOQUE - quantity / + quantity of the cell; throws ReservationLost when it is missing.
    void takeFromCell(const QString &cellCode, double quantity);
    void giveToCell(const QString &cellCode, double quantity);

private:
    db::Connection &m_connection;
};

} // namespace kd::sales
