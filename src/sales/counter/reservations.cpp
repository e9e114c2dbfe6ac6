/*
 * Moves serials between available (1) and sold (2) and adjusts grid cell stock. Each method runs
 * one update whose condition holds the expected state, and the affected row count tells whether it
 * took effect. Losing is either an exception, which stops the caller's work, or a false that the
 * caller must check.
 */
#include "sales/counter/reservations.h"

#include "platform/db/query.h"

#include <QDateTime>

namespace kd::sales {

void Reservations::sellSerial(const QString &serialCode, const SerialBuyer &buyer)
{
    // If two terminals sell the same serial, the first update sets situacao to 2 and the second
    // then matches no row and throws. The name is cut to 80 characters, and an invalid sale date
    // is stored as null.
    QSqlQuery query = db::exec(
        m_connection,
        QStringLiteral("update c000022 set situacao = 2, cliente = ?, codcliente = ?, "
                       "datavenda = ?, codvenda = ?, precovenda = ? "
                       "where codigo = ? and situacao = 1"),
        {buyer.clientName.left(80), buyer.clientCode,
         buyer.saleDate.isValid() ? QVariant(buyer.saleDate.startOfDay()) : QVariant(),
         buyer.saleCode, buyer.price, serialCode});
    if (query.numRowsAffected() < 1)
        throw ReservationLost(QStringLiteral("Serial não encontrado!"));
}

namespace {

// A sold serial made available again, its buyer forgotten; the rows changed.
int freeSerial(db::Connection &connection, const QString &condition, const QVariantList &params)
{
    // The condition is pasted into the SQL, so it must be fixed text with placeholders, in the
    // same order as params.
    return db::exec(connection,
                    QStringLiteral("update c000022 set situacao = 1, cliente = null, "
                                   "codcliente = null, codvenda = null, datavenda = null, "
                                   "precovenda = 0 where situacao = 2 and ")
                        + condition,
                    params)
        .numRowsAffected();
}

} // namespace

bool Reservations::releaseSerial(const QString &product, const QString &serial)
{
    return freeSerial(m_connection, QStringLiteral("codproduto = ? and serial = ?"),
                      {product, serial})
           > 0;
}

void Reservations::returnSerial(const QString &serialCode)
{
    if (freeSerial(m_connection, QStringLiteral("codigo = ?"), {serialCode}) < 1)
        throw ReservationLost(QStringLiteral("Serial não encontrado!"));
}

bool Reservations::undoReturnSerial(const QString &product, const QString &serial)
{
    QSqlQuery query = db::exec(
        m_connection,
        QStringLiteral("update c000022 set situacao = 2 "
                       "where codproduto = ? and serial = ? and situacao = 1"),
        {product, serial});
    return query.numRowsAffected() > 0;
}

void Reservations::takeFromCell(const QString &cellCode, double quantity)
{
    giveToCell(cellCode, -quantity);
}

void Reservations::giveToCell(const QString &cellCode, double quantity)
{
    // The database adds to its current value, so changes from two terminals both count. A null
    // stock counts as 0, and no lower limit applies: taking 3 from 2 leaves -1.
    QSqlQuery query = db::exec(
        m_connection,
        QStringLiteral("update c000021 set estoque = coalesce(estoque, 0) + ? where codigo = ?"),
        {quantity, cellCode});
    if (query.numRowsAffected() < 1)
        throw ReservationLost(QStringLiteral("Grade não encontrada!"));
}

} // namespace kd::sales
