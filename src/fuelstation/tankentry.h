#pragma once

#include <QString>
#include <QStringList>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::fuelstation {

// Fuel put into a tank or taken out of it by hand: the automation's `tanque.qt_atual` moves
// by the quantity in one statement, so that what the automation or a purchase adds at the
// same time is kept. Database failures throw kd::db::Error.
class TankEntry
{
public:
    enum class Kind { Entrada, Saida, Tranferencia };

    explicit TankEntry(db::Connection &posto);

    // The automation's tank numbers, in its order.
    QStringList tanks() const;
    // False when the automation has no row of that tank (nothing changed).
    bool apply(int tank, Kind kind, double quantity) const;

private:
    db::Connection &m_posto;
};

} // namespace kd::fuelstation
