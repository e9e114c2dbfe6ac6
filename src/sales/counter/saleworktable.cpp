/*
 * Keeps one terminal's typed sale lines in step with the stock they hold. Adding a line first
 * reserves its serial or grid cell and then writes the row, while removing or reopening works
 * backwards through undo before rows are deleted. Both directions ask reservedUnit what the line
 * holds, so a change to its cases affects adding and undoing alike. The item counter lives in
 * memory and the lines in the database, so openSale has to run before the first addLine to bring
 * the two together.
 */
#include "sales/counter/saleworktable.h"

#include "frame/codehelpers.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/numberformat.h"

#include <QSqlRecord>

#include <cmath>

namespace kd::sales {

namespace {

// lineOf reads these columns by position, so a change in their order or number must be made there
// too. Item numbers are zero-padded text, which is why ordering by item gives "002" before "010".
const QString kLinesOfTerminal = QStringLiteral(
    "select item, codproduto, produto, codbarras, serial, numeracao, qtde, unitario, total, "
    "desconto, codgrade, tipo, aliquota, cst, codsubgrupo, piscofins "
    "from cl00001 where terminal = ? order by item");

WorkLine lineOf(const QSqlQuery &q)
{
    WorkLine line;
    line.item = q.value(0).toString();
    line.codproduto = q.value(1).toString();
    line.produto = q.value(2).toString();
    line.codbarras = q.value(3).toString();
    line.serial = q.value(4).toString();
    line.numeracao = q.value(5).toString();
    line.qtde = q.value(6).toDouble();
    line.unitario = q.value(7).toDouble();
    line.total = q.value(8).toDouble();
    line.desconto = q.value(9).toDouble();
    line.codgrade = q.value(10).toString();
    line.tipo = q.value(11).toInt();
    line.aliquota = q.value(12).toDouble();
    line.cst = q.value(13).toString();
    line.codsubgrupo = q.value(14).toString();
    line.piscofins = q.value(15).toString();
    return line;
}

// Loads all rows before returning, so callers can update or delete the same rows while they walk
// through the list.
QVector<WorkLine> readLines(db::Connection &connection, const QString &terminal)
{
    QVector<WorkLine> lines;
    QSqlQuery q = db::exec(connection, kLinesOfTerminal, {terminal});
    while (q.next())
        lines.append(lineOf(q));
    return lines;
}

} // namespace

SaleWorkTable::SaleWorkTable(db::Connection &connection, const QString &terminal)
    : m_connection(connection)
    , m_terminal(terminal)
{
}

// Works from codgrade and tipo alone, except for returns, where a lookup in c000022 decides. A
// blank codgrade means that nothing was reserved, whatever the kind.
ReservedUnit SaleWorkTable::reservedUnit(const WorkLine &line) const
{
    if (line.codgrade.trimmed().isEmpty())
        return ReservedUnit::None;
    switch (line.tipo) {
    case SerialSale:
        return ReservedUnit::Serial;
    case GridSale:
    case NegativeQuantity: // a serial's quantity is fixed at 1: only a cell can go negative
        return ReservedUnit::Cell;
    case Returned: {
        // A return names either a serial record or a cell by the same two columns.
        const QVariant serial = db::scalar(
            m_connection,
            QStringLiteral("select count(*) from c000022 where codigo = ? and codproduto = ? "
                           "and serial = ?"),
            {line.codgrade, line.codproduto, line.serial});
        return serial.toInt() > 0 ? ReservedUnit::Serial : ReservedUnit::Cell;
    }
    // Kinds not listed above, the exchange kinds among them, hold no unit as far as addLine and
    // undo are concerned.
    default:
        return ReservedUnit::None;
    }
}

// Mirror image of addLine, to be called inside the caller's transaction while the row's data is
// still at hand. A return of 2 carries quantity -2: addLine gave 2 to the cell, so undo takes 2
// out again. A grid sale of 3 took 3, and undo gives 3 back.
void SaleWorkTable::undo(const WorkLine &line)
{
    Reservations reservations(m_connection);
    const ReservedUnit unit = reservedUnit(line);
    if (line.tipo == Returned) {
        if (unit == ReservedUnit::Serial)
            reservations.undoReturnSerial(line.codproduto, line.serial);
        else if (unit == ReservedUnit::Cell)
            reservations.takeFromCell(line.codgrade, -line.qtde); // the return raised it
        return;
    }
    if (unit == ReservedUnit::Serial)
        reservations.releaseSerial(line.codproduto, line.serial);
    else if (unit == ReservedUnit::Cell)
        reservations.giveToCell(line.codgrade, line.qtde);
}

// Opens no transaction of its own, so both deletes belong to the unit of work of openSale or of
// the closing.
void SaleWorkTable::deleteRows()
{
    db::exec(m_connection, QStringLiteral("delete from cl00001 where terminal = ?"), {m_terminal});
    db::exec(m_connection, QStringLiteral("delete from cl00002 where terminal = ?"), {m_terminal});
}

void SaleWorkTable::openSale()
{
    db::Transaction work(m_connection);
    // The rows are what tells which units to give back, so they must be undone before deleteRows
    // removes them.
    for (const WorkLine &line : readLines(m_connection, m_terminal))
        undo(line);
    deleteRows();
    work.commit();
    // Reset only after the commit: if the clean-up fails, the old rows and the old counter both
    // stay.
    m_nextItem = 1;
}

void SaleWorkTable::insert(const WorkLine &line)
{
    // The text fields are cut to fixed lengths before they are bound. The literal 0 fills
    // acrescimo, so there is one placeholder fewer than there are columns, and the terminal is
    // bound between cst and codsubgrupo.
    db::exec(m_connection,
             QStringLiteral("insert into cl00001 (item, codproduto, produto, codbarras, serial, "
                            "numeracao, qtde, unitario, total, desconto, acrescimo, codgrade, "
                            "tipo, aliquota, cst, terminal, codsubgrupo, piscofins) "
                            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)"),
             {line.item, line.codproduto, line.produto.left(80), line.codbarras.left(13),
              line.serial.left(30), line.numeracao.left(10), line.qtde, line.unitario, line.total,
              line.desconto, line.codgrade, line.tipo, line.aliquota, line.cst.left(3), m_terminal,
              line.codsubgrupo, line.piscofins.left(1)});
}

WorkLine SaleWorkTable::addLine(WorkLine line, const SerialBuyer &buyer)
{
    // With the counter at 4 the line gets "004".
    line.item = frame::zerarcodigo(QString::number(m_nextItem), 3);
    db::Transaction work(m_connection);
    // The reservation first: a serial lost to another terminal writes no row.
    Reservations reservations(m_connection);
    const ReservedUnit unit = reservedUnit(line);
    if (line.tipo == Returned) {
        if (unit == ReservedUnit::Serial)
            reservations.returnSerial(line.codgrade);
        else if (unit == ReservedUnit::Cell)
            reservations.giveToCell(line.codgrade, -line.qtde);
    } else if (unit == ReservedUnit::Serial) {
        reservations.sellSerial(line.codgrade, buyer);
    } else if (unit == ReservedUnit::Cell) {
        reservations.takeFromCell(line.codgrade, line.qtde);
    }
    insert(line);
    work.commit();
    // Counted up only after the commit, so a line that fails does not use up its number.
    ++m_nextItem;
    return line;
}

SaleWorkTable::Removal SaleWorkTable::removeLine(const QString &item)
{
    db::Transaction work(m_connection);
    QVector<WorkLine> lines = readLines(m_connection, m_terminal);
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].item == item)
            at = i;
    }
    // The early returns here and below leave the transaction uncommitted, and nothing has been
    // changed by then.
    if (at < 0)
        return Removal::Missing;
    const WorkLine &line = lines[at];
    if (line.tipo == SerialExchangeIn || line.tipo == SerialExchangeOut)
        return Removal::SerialExchange;
    if (line.tipo == GridExchangeIn || line.tipo == GridExchangeOut)
        return Removal::GridExchange;
    undo(line);
    db::exec(m_connection, QStringLiteral("delete from cl00001 where terminal = ? and item = ?"),
             {m_terminal, item});
    // The reference line points into this list and must not be used after the removal.
    lines.removeAt(at);
    // Going upwards keeps each target number free. With "002" removed from four lines, "003"
    // becomes "002" and then "004" becomes "003"; from the other end two rows would share "003"
    // and the next update would move both.
    for (qsizetype i = at; i < lines.size(); ++i) {
        db::exec(m_connection,
                 QStringLiteral("update cl00001 set item = ? where terminal = ? and item = ?"),
                 {frame::zerarcodigo(QString::number(i + 1), 3), m_terminal, lines[i].item});
    }
    work.commit();
    return Removal::Removed;
}

// An item that is not found changes nothing. For a return of quantity -2 at 10.00 with a discount
// of 1.00 the total is -(2 * 10 - 1) = -19.00; the plain formula would add the discount to the
// refund and give -21.00.
void SaleWorkTable::changeUnitPrice(const QString &item, double unitario)
{
    db::Transaction work(m_connection);
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select qtde, desconto, tipo from cl00001 "
                                          "where terminal = ? and item = ?"),
                           {m_terminal, item});
    if (!q.next())
        return;
    const double qtde = q.value(0).toDouble();
    const double desconto = q.value(1).toDouble();
    // A return keeps its negative total.
    const double total = q.value(2).toInt() == Returned
                             ? -kd::text::Arredondar(2, std::abs(qtde) * unitario - desconto)
                             : kd::text::Arredondar(2, qtde * unitario - desconto);
    db::exec(m_connection,
             QStringLiteral("update cl00001 set unitario = ?, total = ? "
                            "where terminal = ? and item = ?"),
             {unitario, total, m_terminal, item});
    work.commit();
}

void SaleWorkTable::cancelSale()
{
    // The rows go with their reservations, so that the next sale does not give them back
    // a second time.
    openSale();
}

// Calls no undo, so the units stay taken after the rows are gone.
void SaleWorkTable::discardClosed(db::Transaction &)
{
    deleteRows();
}

QVector<WorkLine> SaleWorkTable::lines() const
{
    return readLines(m_connection, m_terminal);
}

// Without rows the sums are null and read as 0, and the item count is 0, which the sale window
// tests before closing.
WorkTotals SaleWorkTable::totals() const
{
    WorkTotals totals;
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select count(*), sum(qtde), sum(total) from cl00001 where terminal = ?"),
        {m_terminal});
    if (q.next()) {
        totals.items = q.value(0).toInt();
        totals.quantity = q.value(1).toDouble();
        totals.total = q.value(2).toDouble();
    }
    return totals;
}

// Returned lines count with their negative quantity, and a product not yet typed gives 0.
double SaleWorkTable::typedQuantity(const QString &product) const
{
    return db::scalar(m_connection,
                      QStringLiteral("select sum(qtde) from cl00001 where codproduto = ? and "
                                     "terminal = ?"),
                      {product, m_terminal})
        .toDouble();
}

} // namespace kd::sales
