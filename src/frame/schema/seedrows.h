#pragma once

// Rows that the rest of the system takes for granted in any database: the configuration row,
// the issuer row, the general cash register, the two roots of the chart of accounts and the
// default tax group.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace kd::schema {

struct SeedRow
{
    QString table;
    // Empty: the row is missing when the table has no row at all (one-row tables);
    // otherwise when no row has this key value.
    QString keyColumn;
    QList<QPair<QString, QVariant>> values; // the key column first
};

QList<SeedRow> seedRows();

} // namespace kd::schema
