#pragma once

#include "platform/report/rowsource.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>

class QSqlQuery;

namespace kd::report {

// In-memory rows for a report: named columns, rows of values. Built by hand or
// from one or several query results (rows of later queries after those of
// earlier ones, matched to the columns by name). Sorting reorders the rows;
// a filter hides rows without removing them.
class RowSet final : public RowSource
{
public:
    struct SortKey
    {
        QString column;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    using Filter = std::function<bool(const QVariantList &values)>;

    RowSet() = default;
    explicit RowSet(const QStringList &columns);

    static RowSet fromQuery(QSqlQuery &query);

    // Adds the column unless one of that name exists; returns its index.
    int addColumn(const QString &name);
    QStringList columns() const { return m_columns; }

    // Missing trailing values are null; extra values are dropped.
    void appendRow(const QVariantList &values);
    // Reads the query from its current position to its end.
    void appendQuery(QSqlQuery &query);
    void clear();

    // Rows that pass the filter, in their order.
    int rowCount() const { return int(m_view.size()); }
    QVariant at(int row, const QString &column) const;
    void setValue(int row, const QString &column, const QVariant &value);
    // By column index (fieldIndex), for loops over many rows.
    QVariant at(int row, int column) const;
    void setValue(int row, int column, const QVariant &value);

    // Stable: rows with equal keys keep their order.
    void sort(const QList<SortKey> &keys);
    void sort(const QString &column, Qt::SortOrder order = Qt::AscendingOrder);
    void setFilter(Filter filter);
    // Keeps the rows whose column equals the value (text compared without regard to case).
    void setFilter(const QString &column, const QVariant &value);
    void clearFilter();

    void first() override;
    void next() override;
    bool eof() const override;
    int fieldCount() const override { return int(m_columns.size()); }
    int fieldIndex(const QString &name) const override;
    QString fieldName(int index) const override { return m_columns.value(index); }
    QVariant value(int index) const override;
    using RowSource::value;

private:
    void rebuildView();

    QStringList m_columns;
    QHash<QString, int> m_index;
    QVector<QVariantList> m_rows;
    QVector<int> m_view;
    Filter m_filter;
    int m_cursor = 0;
};

} // namespace kd::report
