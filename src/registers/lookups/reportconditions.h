#pragma once

// The conditions of a report's statement with their bound values, built filter by filter:
// user choices never reach the SQL text, only the values list. A period over a date-time
// column is ">= the first day AND < the day after the last", so that a sale at 23:30 of the
// last day is in and one of the next midnight is out.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kd::lookups {

class ReportConditions
{
public:
    // condition holds one "?" per value, in order ("V.CODCLIENTE = ?").
    void add(const QString &condition, const QVariantList &values = {});
    void addPeriod(const QString &column, const QDate &first, const QDate &last);
    // The conditions of other, joined in after these.
    void append(const ReportConditions &other);
    void clear();

    bool isEmpty() const { return m_conditions.isEmpty(); }
    // " AND a AND b", or empty: for a statement that has its own WHERE.
    QString andClause() const;
    // "WHERE a AND b", or empty.
    QString whereClause() const;
    const QVariantList &values() const { return m_values; }

    // The two bounds of a period, as the statements bind them.
    static QVariantList periodValues(const QDate &first, const QDate &last);

private:
    QStringList m_conditions;
    QVariantList m_values;
};

} // namespace kd::lookups
