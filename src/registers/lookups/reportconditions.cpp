/*
 * Gathers SQL conditions and their bound values in two lists that must grow together, since each
 * "?" takes its value by position, and joins the conditions into one clause.
 */
#include "registers/lookups/reportconditions.h"

#include <QDateTime>

namespace kd::lookups {

void ReportConditions::add(const QString &condition, const QVariantList &values)
{
    m_conditions << condition;
    m_values << values;
}

void ReportConditions::addPeriod(const QString &column, const QDate &first, const QDate &last)
{
    add(QStringLiteral("%1 >= ? AND %1 < ?").arg(column), periodValues(first, last));
}

void ReportConditions::append(const ReportConditions &other)
{
    m_conditions << other.m_conditions;
    m_values << other.m_values;
}

void ReportConditions::clear()
{
    m_conditions.clear();
    m_values.clear();
}

QString ReportConditions::andClause() const
{
    QString text;
    // The brackets keep an OR inside one condition from reaching into its neighbours.
    for (const QString &condition : m_conditions)
        text += QStringLiteral(" AND (") + condition + QLatin1Char(')');
    return text;
}

QString ReportConditions::whereClause() const
{
    if (m_conditions.isEmpty())
        return {};
    // mid(5) drops the leading " AND ": " AND (a) AND (b)" becomes "WHERE (a) AND (b)".
    return QStringLiteral("WHERE ") + andClause().mid(5);
}

QVariantList ReportConditions::periodValues(const QDate &first, const QDate &last)
{
    // For 1 to 31 March the bounds are 1 March 00:00 and 1 April 00:00.
    return {QDateTime(first, QTime(0, 0)), QDateTime(last.addDays(1), QTime(0, 0))};
}

} // namespace kd::lookups
