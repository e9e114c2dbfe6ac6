#pragma once

// The change log c000058 is written by the database itself: after-triggers on the products
// (c000025, kind 1), the customers (c000007, kind 4) and the additional barcodes (c000055,
// kind 2) append one row per insertion (1), alteration (2) and deletion (3), whoever makes the
// change. A before-trigger on the log gives every row written without a code the next number
// of the log's generator, zero-filled so that the text codes sort as the numbers do, and sets
// the state and the thirty terminal columns to 0 where a writer left them empty: a terminal
// column that is not 0 would never be delivered.

#include "frame/schema/dialect.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kd::schema {

// Width of the log's zero-filled codes.
inline constexpr int kChangeLogCodeWidth = 10;

struct ChangeLogRoutine
{
    QString name;
    QString sql;
};

// The generator of the log's codes.
QString changeLogGenerator();
// Create the generator so that its first number is `next`.
QStringList changeLogGeneratorStatements(Dialect dialect, qint64 next);
// Whether the generator exists, as the engine's catalogue is asked.
QString changeLogGeneratorExistsQuery(Dialect dialect);
// The triggers, in the order they must be created.
QList<ChangeLogRoutine> changeLogTriggers(Dialect dialect);

} // namespace kd::schema
