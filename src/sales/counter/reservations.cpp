#include "sales/counter/reservations.h"

#include "platform/db/query.h"

#include <QDateTime>

namespace kd::sales {

void Reservations::sellSerial(const QString &serialCode, const SerialBuyer &buyer)
{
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

bool Reservations::releaseSerial(const QString &product, const QString &serial)
{
    QSqlQuery query = db::exec(
        m_connection,
        QStringLiteral("update c000022 set situacao = 1, cliente = null, codcliente = null, "
                       "codvenda = null, datavenda = null, precovenda = 0 "
                       "where codproduto = ? and serial = ? and situacao = 2"),
        {product, serial});
    return query.numRowsAffected() > 0;
}

void Reservations::returnSerial(const QString &serialCode)
{
    QSqlQuery query = db::exec(
        m_connection,
        QStringLiteral("update c000022 set situacao = 1, cliente = null, codcliente = null, "
                       "codvenda = null, datavenda = null, precovenda = 0 "
                       "where codigo = ? and situacao = 2"),
        {serialCode});
    if (query.numRowsAffected() < 1)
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
    QSqlQuery query = db::exec(
        m_connection,
        QStringLiteral("update c000021 set estoque = coalesce(estoque, 0) + ? where codigo = ?"),
        {quantity, cellCode});
    if (query.numRowsAffected() < 1)
        throw ReservationLost(QStringLiteral("Grade não encontrada!"));
}

} // namespace kd::sales
