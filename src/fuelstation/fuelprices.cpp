/*
 * Changes fuel prices by queuing one request per nozzle in the automation's database. changeFuel()
 * and changeNozzle() choose the nozzles from the main database and hand them to request(), which
 * writes the rows in a transaction of its own. Only changeFuel() also sets the product's sale
 * price. Both return the number of requests written.
 */
#include "fuelstation/fuelprices.h"
#include "catalogue/product/productrepository.h"

#include "fuelstation/fuelnumbers.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"

#include <QDateTime>
#include <QSqlQuery>

namespace kd::fuelstation {

FuelPrices::FuelPrices(db::Connection &main, db::Connection &posto)
    : m_main(main)
    , m_posto(posto)
{
}

// Fuels are recognised by the exact text of TIPO, accent included, so a product typed any other
// way is not listed.
QVector<Fuel> fuelProducts(db::Connection &main)
{
    QVector<Fuel> list;
    QSqlQuery q = db::exec(main,
                           QStringLiteral("select CODIGO, PRODUTO from c000025 where "
                                          "TIPO = ? order by CODIGO"),
                           {QStringLiteral("09 - Combustíveis")});
    while (q.next())
        list.append({q.value(0).toString(), q.value(1).toString()});
    return list;
}

QVector<Fuel> FuelPrices::fuels() const
{
    return fuelProducts(m_main);
}

QStringList FuelPrices::nozzles() const
{
    QStringList list;
    QSqlQuery q = db::exec(m_main, QStringLiteral("select NUM_BICO from p000003"));
    while (q.next())
        list << q.value(0).toString();
    return list;
}

// No value means the product does not exist; a product whose price is null gives 0.
std::optional<double> FuelPrices::priceOf(const QString &codigo) const
{
    QSqlQuery q = db::exec(
        m_main, QStringLiteral("select PRECOVENDA from c000025 where CODIGO = ?"), {codigo});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toDouble();
}

// Either all the nozzles get their row or none does. An empty list writes nothing and returns 0.
int FuelPrices::request(const QVector<Nozzle> &nozzles, double price, int nivel,
                        const QDateTime &when) const
{
    db::Transaction transaction(m_posto);
    for (const Nozzle &n : nozzles) {
        // The price is brought to three places, so 5.8991 goes out as 5.899. A nozzle number that
        // is not a whole number is sent as 0, while "hexa" goes unchanged as the channel.
        db::exec(m_posto,
                 QStringLiteral("insert into preco_padrao (data, CANAL, BICO, PRECO, NIVEL, EX, "
                                "Situacao) values (?, ?, ?, ?, ?, 0, ?)"),
                 {when, n.hexa, wholeNumber(n.numBico).value_or(0), pumpMeasure(price), nivel,
                  QStringLiteral("Não Realizado")});
    }
    transaction.commit();
    return int(nozzles.size());
}

int FuelPrices::changeFuel(const Fuel &fuel, double price, int nivel, const QDateTime &when) const
{
    QVector<Nozzle> nozzles;
    // Nozzles are tied to a fuel by the product's name in DESCRICAO, not by its code, so the name
    // passed in must match the stored one.
    QSqlQuery q = db::exec(m_main,
                           QStringLiteral("select HEXA, NUM_BICO from p000003 where DESCRICAO = ? "
                                          "order by CODIGO"),
                           {fuel.produto});
    while (q.next())
        nozzles.append({q.value(0).toString(), q.value(1).toString()});
    // The product's price waits for the requests: a refused automation changes neither.
    db::Transaction transaction(m_main);
    catalogue::ProductRepository(m_main).setSalePrice(fuel.codigo, pumpMeasure(price));
    // Runs inside the open main transaction and commits on the other connection. If it throws, the
    // commit below is not reached and the sale price is not kept.
    const int written = request(nozzles, price, nivel, when);
    transaction.commit();
    return written;
}

int FuelPrices::changeNozzle(const QString &numBico, double price, int nivel,
                             const QDateTime &when) const
{
    const std::optional<int> number = wholeNumber(numBico);
    QVector<Nozzle> nozzles;
    QSqlQuery q = db::exec(m_main, QStringLiteral("select HEXA, NUM_BICO from p000003 "
                                                  "order by CODIGO"));
    while (q.next()) {
        const QString stored = q.value(1).toString();
        // Numbers are compared by value, so "05" finds a nozzle stored as "5". When the number
        // asked for is not a whole one, the trimmed texts must be equal instead. Each match is
        // added, and with none request() returns 0.
        if (number ? wholeNumber(stored) == number : stored.trimmed() == numBico.trimmed())
            nozzles.append({q.value(0).toString(), stored});
    }
    return request(nozzles, price, nivel, when);
}

} // namespace kd::fuelstation
