/*
 * Copies the query's current row into a map whose keys do not depend on the case the driver
 * reports.
 */
#include "platform/db/rowmap.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::db {

QVariantMap rowMap(const QSqlQuery &query)
{
    QVariantMap row;
    const QSqlRecord record = query.record();
    // Column names that differ only in case, or repeat in a join, share one key and the later
    // column wins.
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i).toUpper(), query.value(i));
    return row;
}

} // namespace kd::db
