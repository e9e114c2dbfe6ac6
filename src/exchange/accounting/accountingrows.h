#pragma once

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::exchange::accounting {

// The rows of a query from its position to its end. The shape of the record is asked once:
// the Firebird driver describes the statement anew on every record() call.
inline QList<QSqlRecord> readRecords(QSqlQuery &query)
{
    QList<QSqlRecord> rows;
    const QSqlRecord shape = query.record();
    const int columns = shape.count();
    while (query.next()) {
        QSqlRecord row = shape;
        for (int i = 0; i < columns; ++i)
            row.setValue(i, query.value(i));
        rows.append(row);
    }
    return rows;
}

} // namespace kd::exchange::accounting
