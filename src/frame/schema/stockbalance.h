#pragma once

// The stock balance c000100 follows from the signed quantities of the movements c000032.
// The database keeps it: a before-trigger stores the signed quantity by the sign rule, the
// after-triggers move the balance of the product and branch, creating its row on the first
// movement. Writers of movements never touch the balance. A product gets its balance row when
// it is inserted (whoever inserts it), keyed as its movements key theirs, so that the
// look-ups that join on the balance find it and its first movement moves that row.

#include "frame/schema/dialect.h"

#include <QString>
#include <QStringList>

namespace kd::schema {

// Signed stock quantity of a movement: plus the quantity for codes 0, 1, 3, 7, 8, 10, 12, 13
// and 16, minus for 2, 4 to 6, 9, 11, 14, 15 and 17 to 20, zero for 99; any other code keeps
// the value the writer set (`current`).
double movimentoEstoque(int codigoMovimento, double qtde, double current = 0.0);

// A database routine (procedure or trigger) of the balance upkeep, with its creating statement.
struct StockRoutine
{
    QString name;
    bool isProcedure;
    QString sql;
};

// In the order they must be created.
QList<StockRoutine> stockBalanceRoutines(Dialect dialect);

// One balance row per product and branch: a unique index that a fresh c000100 gets, so that
// two workstations moving a product for the first time at once end with one row.
QString balanceKeyStatement(Dialect dialect);

} // namespace kd::schema
