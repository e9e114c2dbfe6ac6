#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::fuelstation {

// A product whose TIPO is "09 - Combustíveis".
struct Fuel
{
    QString codigo;
    QString produto;
};

// The fuels of the catalogue, in code order.
QVector<Fuel> fuelProducts(db::Connection &main);

// Price changes of the fuel station: one `preco_padrao` request per nozzle for the pump
// automation, and in fuel mode the fuel product's selling price, found by its code.
// Database failures throw kd::db::Error; nothing is kept of a change that failed.
class FuelPrices
{
public:
    FuelPrices(db::Connection &main, db::Connection &posto);

    QVector<Fuel> fuels() const;
    QStringList nozzles() const;
    // The product's PRECOVENDA; nothing when the product is gone.
    std::optional<double> priceOf(const QString &codigo) const;

    // Requests for every nozzle whose Descricao is the fuel's name, and the product's price.
    // Answers the number of requests.
    int changeFuel(const Fuel &fuel, double price, int nivel, const QDateTime &when) const;
    // The request of the one nozzle; no product changes.
    int changeNozzle(const QString &numBico, double price, int nivel, const QDateTime &when) const;

private:
    struct Nozzle
    {
        QString hexa;
        QString numBico;
    };
    int request(const QVector<Nozzle> &nozzles, double price, int nivel,
                const QDateTime &when) const;

    db::Connection &m_main;
    db::Connection &m_posto;
};

} // namespace kd::fuelstation
