#pragma once

// Rows of a query as column maps, for the exports and the ticket import.

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>

namespace kd::invoicing::detail {

// The column names of a query's rows, upper-cased (Firebird) or lower-cased (the outside
// MySQL schema). QSqlQuery::record() has the engine describe the statement again at each
// call, so it is read once per query.
inline QStringList columnsOf(const QSqlQuery &query, bool upper)
{
    QStringList names;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        names << (upper ? record.fieldName(i).toUpper() : record.fieldName(i).toLower());
    return names;
}

inline QVariantMap recordOf(const QSqlQuery &query, const QStringList &columns)
{
    QVariantMap row;
    for (int i = 0; i < columns.size(); ++i)
        row.insert(columns.at(i), query.value(i));
    return row;
}

// A text column, trimmed.
inline QString s(const QVariantMap &row, const char *column)
{
    return row.value(QLatin1String(column)).toString().trimmed();
}

inline double d(const QVariantMap &row, const char *column)
{
    return row.value(QLatin1String(column)).toDouble();
}

} // namespace kd::invoicing::detail
