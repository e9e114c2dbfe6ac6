#pragma once

// What the service-order forms read while an order is typed: the registers a code is looked
// for in, the lists the drop-downs offer, a service and a technician by code, the periodic
// maintenance of an equipment, the outsourced firm's contact, a product with its free serials
// or its grid cells, and the general cash register's day. It reads only, every value a bound
// parameter; database failures throw kd::db::Error.

#include "serviceorders/order/osworkingset.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace kd::db {
class Connection;
class Dataset;
} // namespace kd::db

namespace kd::serviceorders {

// The registers a code field of the forms is checked against.
enum class OsRegister {
    Customer,   // c000007
    Employee,   // c000008, any
    Technician, // c000008, an active technician
    Sector,     // c000052
    Vehicle,    // c000054
};

class ServiceOrderReads
{
public:
    explicit ServiceOrderReads(db::Connection &connection);

    // Whether the register holds that code (as typed: the field zero-fills it first).
    bool exists(OsRegister which, const QString &code) const;

    // The brand names of c000019 and the service descriptions of c000011, in name order.
    QStringList brands() const;
    QStringList serviceNames() const;
    // The code of the first service (by code) whose description is name in any case, after
    // trimming; none when no service is so called.
    std::optional<QString> serviceCodeByName(const QString &name) const;
    // The service of that code (c000011) as a new row of an order: its code, description and
    // value; none for an unknown code.
    std::optional<OsService> service(const QString &code) const;
    // The name of the active technician of that code; empty when there is none (or it has no
    // name).
    QString technicianName(const QString &code) const;

    // The period in days of the periodic maintenance registered for that customer's
    // equipment; none when there is none.
    std::optional<int> periodicDays(const QString &customer, const QString &brand,
                                    const QString &model, const QString &serial) const;

    // The contact of the firm of that code when it takes technical work; none otherwise.
    std::optional<QString> outsourcedContact(const QString &code) const;

    // The day of the general cash register (c000045, code 000099) when it is open; none when it
    // is closed or missing.
    std::optional<QDateTime> openGeneralCashDay() const;

    // The product row of c000025 (columns upper case); none for an unknown code.
    std::optional<QVariantMap> product(const QString &code) const;
    // The product's serials still in stock (c000022, SITUACAO 1) and its grid cells
    // (c000021), by code.
    QList<QVariantMap> freeSerials(const QString &product) const;
    QList<QVariantMap> gridCells(const QString &product) const;
    // The customer's vehicles (c000063) by name, for the workshop's order.
    QList<QVariantMap> customerVehicles(const QString &customer) const;

    // The shared datasets the look-ups show, opened again over: the active employees, the
    // active technicians, the sectors and the suppliers (for the outsourced firm).
    static void openActiveEmployees(db::Dataset &funcionarios);
    static void openTechnicians(db::Dataset &funcionarios);
    static void openSectors(db::Dataset &setores);
    static void openFirms(db::Dataset &fornecedores);

private:
    QStringList column(const QString &sql) const;
    QList<QVariantMap> rows(const QString &sql, const QVariantList &params) const;
    std::optional<QVariant> firstValue(const QString &sql, const QVariantList &params) const;

    db::Connection &m_connection;
};

} // namespace kd::serviceorders
