/*
 * Works out open goods balances from the rows of c000115 and adds rows when goods leave after the
 * sale. No balance is stored: a closing row of 10 sold and 4 delivered plus a later row of 0 sold
 * and 6 delivered sums to nothing open. A LaterDeliveryLine carries the same sale, product and
 * sale date that pendingLines groups by; setToDeliver bounds its quantity, and
 * LaterDeliveryWriter::record checks it against fresh sums before inserting.
 */
#include "salesdocs/delivery/deliverycontrol.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"
#include "salesdocs/delivery/deliveries.h"
#include "stock/ledger/retryonconflict.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace kd::salesdocs {

namespace {

// Quantities have three decimals: a sum below half the last one is nothing left.
constexpr double kQuantityEpsilon = 0.0005;

// The sums are taken over the short keys first; description and unit come from the product
// afterwards (they follow from its code), which keeps the long texts out of the sort.
QString pendingStatement(const QString &having)
{
    // The customer placeholder stands before those in the having text, so the customer is bound
    // first. The caller appends the order by, whose numbers count the outer columns.
    return QStringLiteral("select e.CODVENDA, e.DATA_VENDA, e.CODPRODUTO, p.PRODUTO, p.UNIDADE, "
                          "e.VENDIDO, e.ENTREGUE, e.SALDO from (select CODVENDA, DATA_VENDA, "
                          "CODPRODUTO, sum(QTDE_VENDIDA) VENDIDO, sum(QTDE_ENTREGUE) ENTREGUE, "
                          "sum(QTDE_VENDIDA) - sum(QTDE_ENTREGUE) SALDO from c000115 "
                          "where CODCLIENTE = ? group by CODPRODUTO, CODVENDA, DATA_VENDA "
                          "having %1) e join c000025 p on p.CODIGO = e.CODPRODUTO ")
        .arg(having);
}

// Both listings are read here, so columns 0 to 7 of their select lists must keep the same order.
PendingLine pendingOf(const QSqlQuery &q)
{
    PendingLine l;
    l.codvenda = q.value(0).toString();
    l.dataVenda = q.value(1).toDateTime();
    l.codproduto = q.value(2).toString();
    l.produto = q.value(3).toString();
    l.unidade = q.value(4).toString();
    // Sums of doubles can carry tiny remainders, as 0.1 + 0.2 does; rounding to three decimals
    // removes them.
    l.vendido = text::Arredondar(3, q.value(5).toDouble());
    l.entregue = text::Arredondar(3, q.value(6).toDouble());
    l.saldo = text::Arredondar(3, q.value(7).toDouble());
    return l;
}

} // namespace

QList<PendingLine> pendingLines(db::Connection &connection, const QString &customer,
                                bool onlyPending)
{
    QString having = QStringLiteral("sum(QTDE_VENDIDA) > ?");
    QVariantList params{customer, kQuantityEpsilon};
    if (onlyPending) {
        // The condition and its value are added together to keep placeholders and parameters in
        // step. Sold 10 and delivered 10 passes the first test but not this one.
        having += QStringLiteral(" and sum(QTDE_VENDIDA) - sum(QTDE_ENTREGUE) > ?");
        params << kQuantityEpsilon;
    }
    QSqlQuery q = db::exec(connection,
                           pendingStatement(having) + QStringLiteral("order by 2, 1, 3"), params);
    QList<PendingLine> out;
    while (q.next())
        out << pendingOf(q);
    return out;
}

QList<PendingLine> allPendingLines(db::Connection &connection)
{
    // Only a row that delivered less than it sold can leave a balance, so the groups are
    // found among those (a small part of a year's rows); the sold sum is then taken over
    // every row of each group found, and what was delivered is sold less the balance.
    const db::Dialect d(connection);
    // Rows are picked with <> because a later delivery sells 0 and must lower the balance: rows of
    // 10/4 and 0/2 give 6 - 2 = 4. A row of 5/5 leaves the balance alone and is skipped, yet its 5
    // still counts in VENDIDO through the inner sum. The first value bound belongs to the having,
    // the second to the outer where. The left join keeps a balance whose customer has no row in
    // c000007.
    QSqlQuery q = db::exec(
        connection,
        QStringLiteral(
            "select e.CODVENDA, e.DATA_VENDA, e.CODPRODUTO, p.PRODUTO, p.UNIDADE, e.VENDIDO, "
            "e.VENDIDO - e.SALDO, e.SALDO, e.CODCLIENTE, c.NOME from (select g.*, "
            "(select sum(x.QTDE_VENDIDA) from c000115 x where x.CODVENDA = g.CODVENDA "
            "and x.CODPRODUTO = g.CODPRODUTO and %1 "
            "and %2) VENDIDO from (select CODVENDA, DATA_VENDA, "
            "CODPRODUTO, CODCLIENTE, sum(QTDE_VENDIDA - QTDE_ENTREGUE) SALDO from c000115 "
            "where QTDE_VENDIDA <> QTDE_ENTREGUE "
            "group by CODPRODUTO, CODVENDA, DATA_VENDA, CODCLIENTE "
            "having sum(QTDE_VENDIDA - QTDE_ENTREGUE) > ?) g) e "
            "join c000025 p on p.CODIGO = e.CODPRODUTO "
            "left join c000007 c on c.CODIGO = e.CODCLIENTE where e.VENDIDO > ? "
            "order by 10, 9, 2, 1, 3")
            .arg(d.same("x.DATA_VENDA", "g.DATA_VENDA"), d.same("x.CODCLIENTE", "g.CODCLIENTE")),
        {kQuantityEpsilon, kQuantityEpsilon});
    QList<PendingLine> out;
    while (q.next()) {
        PendingLine l = pendingOf(q);
        l.codcliente = q.value(8).toString();
        l.nome = q.value(9).toString();
        out << l;
    }
    return out;
}

QList<DeliveryHistoryRow> deliveryHistory(db::Connection &connection, const QString &codvenda,
                                          const QString &codproduto)
{
    // The values are bound product first, the reverse of the parameter order.
    QSqlQuery q = db::exec(connection,
                           QStringLiteral("select DATA_ENTREGA, QTDE_ENTREGUE from c000115 "
                                          "where CODPRODUTO = ? and CODVENDA = ? "
                                          "and QTDE_ENTREGUE > 0 order by DATA_ENTREGA"),
                           {codproduto, codvenda});
    QList<DeliveryHistoryRow> out;
    while (q.next())
        out << DeliveryHistoryRow{q.value(0).toDateTime(),
                                  text::Arredondar(3, q.value(1).toDouble())};
    return out;
}

void setToDeliver(LaterDeliveryLine &line, double typed)
{
    // With 10 sold and 4 already delivered the rest is 6: typing 8 sets 6 and a balance of 0,
    // typing 2.5 leaves 3.5.
    const double rest = std::max(0.0, text::Arredondar(3, line.vendido - line.jaEntregue));
    line.entregue = deliveredWithin(rest, typed);
    line.saldo = text::Arredondar(3, rest - line.entregue);
}

// message() is static, so it can be called here before the base class is built.
InsufficientBalance::InsufficientBalance()
    : kd::Error(message())
{
}

QString InsufficientBalance::message()
{
    return QStringLiteral("Saldo a entregar insuficiente! Favor verificar!");
}

LaterDeliveryWriter::LaterDeliveryWriter(db::Connection &connection)
    : m_connection(connection)
{
}

void LaterDeliveryWriter::record(const QString &customer, const QString &customerName,
                                 const QList<LaterDeliveryLine> &lines, const QDateTime &now)
{
    // A conflict runs this whole block again with a new transaction, newly read balances and the
    // count back at 0, so the hooks can be called more than once for one record call.
    stock::retryOnConflict(m_connection, [&] {
        db::Transaction unitOfWork(m_connection);
        // The customer's row serialises the deliveries of one customer, so the balances
        // read below stay true until the commit.
        // Firebird locks a row when it is fetched.
        QSqlQuery lock = db::exec(
            m_connection,
            db::Dialect(m_connection)
                .locking(QStringLiteral("select CODIGO from c000007 where CODIGO = ?")),
            {customer});
        while (lock.next()) {
        }
        // A lock lost to another workstation ends the fetch with the conflict; retried.
        if (lock.lastError().isValid())
            throw db::Error::fromSql(lock.lastError());
        QSqlQuery balance = db::prepare(
            m_connection, QStringLiteral("select sum(QTDE_VENDIDA) - sum(QTDE_ENTREGUE) "
                                         "from c000115 where CODVENDA = ? and CODPRODUTO = ? "
                                         "and DATA_VENDA = ?"));
        // The balances are all checked before the first insert, so a refusal on the last line
        // comes before anything is written.
        for (const LaterDeliveryLine &line : lines) {
            // A line of 0 needs no balance, but it still gets its row in the loop below.
            if (line.entregue <= 0.0)
                continue;
            db::bindAndExec(balance, {line.codvenda, line.codigo, line.dataVenda});
            // A sum over no rows is null, which reads as 0, so an unknown sale or product is
            // refused.
            const double left = balance.next() ? balance.value(0).toDouble() : 0.0;
            // The tolerance absorbs floating point noise: 2.9999999 left covers 3 asked, while
            // 2.999 left does not.
            if (left + kQuantityEpsilon < line.entregue)
                throw InsufficientBalance();
        }
        QSqlQuery insert = db::prepare(
            m_connection, QStringLiteral("insert into c000115 (CODVENDA, CODPRODUTO, "
                                         "QTDE_ENTREGUE, QTDE_VENDIDA, CODCLIENTE, DATA_ENTREGA, "
                                         "DATA_VENDA) values (?, ?, ?, ?, ?, ?, ?)"));
        int inserted = 0;
        for (const LaterDeliveryLine &line : lines) {
            // The sold quantity is 0 because the closing row already holds it; repeating it would
            // raise the sale's total. The sale date must be the line's own, or the row would fall
            // into another group.
            db::bindAndExec(insert,
                            {line.codvenda, line.codigo, text::Arredondar(3, line.entregue), 0.0,
                             customer, now, line.dataVenda});
            ++inserted;
            if (m_afterInsert)
                m_afterInsert(inserted);
        }
        // This runs before the commit, so an exception thrown by the log leaves the deliveries
        // uncommitted.
        if (m_logUC)
            m_logUC(QStringLiteral("Incluiu Entrega para Cliente: ") + customerName, 1);
        unitOfWork.commit();
    });
}

} // namespace kd::salesdocs
