#pragma once

#include "platform/db/nativerows.h"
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
    // The same for several names, each row growing once; returns their indices in order.
    QVector<int> addColumns(const QStringList &names);
    QStringList columns() const { return m_columns; }

    // Missing trailing values are null; extra values are dropped.
    void appendRow(const QVariantList &values);
    // Reads the query from its current position to its end. Each row gets every column of the
    // set (those added beforehand null) and then goes through `complete`, which may run on
    // other threads at once (see db::readRowsNatively). A read the engine breaks off throws
    // db::Error.
    void appendQuery(QSqlQuery &query, const db::RowCompletion &complete = {});
    void clear();

    // Rows that pass the filter, in their order.
    int rowCount() const { return int(m_view.size()); }
    QVariant at(int row, const QString &column) const;
    void setValue(int row, const QString &column, const QVariant &value);
    // By column index (fieldIndex), for loops over many rows.
    QVariant at(int row, int column) const;
    // The value itself, not a copy, for loops over many rows; row and column must exist.
    const QVariant &cell(int row, int column) const { return m_rows[m_view[row]][column]; }
    void setValue(int row, int column, const QVariant &value);

    // Stable: rows with equal keys keep their order.
    void sort(const QList<SortKey> &keys);
    void sort(const QString &column, Qt::SortOrder order = Qt::AscendingOrder);
    // Puts the rows added from row `from` on into the order an ascending ORDER BY of the
    // database gives them, stable, leaving the rows before it as they are: nulls first,
    // numbers by value, date-times by their clock value, texts by character code. Rows read
    // unordered are ordered here at a fraction of what the engine takes to sort wide rows.
    void orderFrom(int from, const QStringList &columns);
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
