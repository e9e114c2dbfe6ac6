#pragma once

// The lines of the sale being typed on one terminal: the rows of CL00001 (and the instalment
// rows of cl00002) whose TERMINAL is this terminal's number; no statement touches another
// terminal's rows. Each confirmed line is one short unit of work of its own: the row and the
// reservation of its serial or grid cell commit together, so other terminals see a serial as
// sold and a cell's stock lowered at once. Removing a line, cancelling the sale and opening a
// sale after an abandoned one undo the reservations (and a return line's change) in the same
// unit of work that deletes the rows.
//
// Errors: kd::db::Error from the database (the unit of work is rolled back, nothing stays
// half written); ReservationLost when the serial went to another terminal meanwhile.

#include "sales/counter/reservations.h"
#include "sales/counter/worklinekind.h"

#include <QString>
#include <QVector>

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::sales {

struct WorkLine
{
    QString item;
    QString codproduto;
    QString produto;
    QString codbarras;
    QString serial;    // serial number, or the cell's size text
    QString numeracao; // the unit of sale
    double qtde = 0.0;
    double unitario = 0.0;
    double total = 0.0;
    double desconto = 0.0;
    QString codgrade; // serial record or grid cell
    int tipo = Plain;
    double aliquota = 0.0;
    QString cst;
    QString codsubgrupo;
    QString piscofins;
};

struct WorkTotals
{
    int items = 0;
    double quantity = 0.0;
    double total = 0.0;
};

class SaleWorkTable
{
public:
    SaleWorkTable(db::Connection &connection, const QString &terminal);

    const QString &terminal() const { return m_terminal; }

    // A new sale on the terminal: what a sale left behind (cancelled, crashed or killed) gives
    // its serials and cells back, then its rows and instalment rows go; committed. The item
    // counter starts again at 1.
    void openSale();

    // Writes the line with the next item number and reserves its unit; committed. The buyer
    // is stamped on a sold serial. Answers the line as written.
    WorkLine addLine(WorkLine line, const SerialBuyer &buyer = {});

    enum class Removal { Removed, SerialExchange, GridExchange, Missing };
    // Removes the line: its reservation (or return) is undone and the remaining lines are
    // numbered "001", "002"... again; committed. Exchange lines are refused.
    Removal removeLine(const QString &item);

    // New unit price; the total keeps the line's discount (negative again on a return).
    void changeUnitPrice(const QString &item, double unitario);

    // The sale cancelled: every reservation and return undone and the rows deleted; committed.
    void cancelSale();

    // For the closing: deletes this terminal's rows and instalment rows inside its unit of
    // work (the reservations become the sale's), committing nothing.
    void discardClosed(db::Transaction &closing);

    QVector<WorkLine> lines() const;
    WorkTotals totals() const;
    // What this terminal has already typed of a product.
    double typedQuantity(const QString &product) const;

    int nextItem() const { return m_nextItem; }

    static QString serialExchangeText()
    {
        return QStringLiteral("Este produto é integrante de uma troca de serial! É necessário o "
                              "cancelamento da venda para excluir esta troca!");
    }
    static QString gridExchangeText()
    {
        return QStringLiteral("Este produto é integrante de uma troca com numeração (Grade)! É "
                              "necessário o cancelamento da venda para excluir esta troca!");
    }

    // The unit the line reserved (or a return changed).
    ReservedUnit reservedUnit(const WorkLine &line) const;

private:
    void undo(const WorkLine &line);
    void deleteRows();
    void insert(const WorkLine &line);

    db::Connection &m_connection;
    QString m_terminal;
    int m_nextItem = 1;
};

} // namespace kd::sales
