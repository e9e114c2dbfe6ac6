#include "platform/report/rowset.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace kd::report {

namespace {

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

int compareValues(const QVariant &a, const QVariant &b)
{
    const bool na = a.isNull(), nb = b.isNull();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int ta = a.typeId(), tb = b.typeId();
    const bool da = ta == QMetaType::QDate || ta == QMetaType::QDateTime;
    const bool db = tb == QMetaType::QDate || tb == QMetaType::QDateTime;
    if (da && db) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::localeAwareCompare(a.toString(), b.toString());
}

} // namespace

RowSet::RowSet(const QStringList &columns)
{
    for (const QString &c : columns)
        addColumn(c);
}

RowSet RowSet::fromQuery(QSqlQuery &query)
{
    RowSet set;
    set.appendQuery(query);
    return set;
}

int RowSet::addColumn(const QString &name)
{
    const QString key = name.toLower();
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd())
        return it.value();
    m_columns.append(name);
    m_index.insert(key, int(m_columns.size()) - 1);
    for (QVariantList &row : m_rows)
        row.append(QVariant());
    return int(m_columns.size()) - 1;
}

void RowSet::appendRow(const QVariantList &values)
{
    QVariantList row = values.mid(0, m_columns.size());
    while (row.size() < m_columns.size())
        row.append(QVariant());
    m_rows.append(row);
    if (!m_filter || m_filter(m_rows.last()))
        m_view.append(int(m_rows.size()) - 1);
}

void RowSet::appendQuery(QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    QVector<int> target(record.count());
    for (int i = 0; i < record.count(); ++i)
        target[i] = addColumn(record.fieldName(i));
    const int width = int(m_columns.size());
    while (query.next()) {
        QVariantList row(width);
        for (int i = 0; i < record.count(); ++i)
            row[target[i]] = query.value(i);
        // Moved in whole: a year of rows is not copied twice.
        m_rows.append(std::move(row));
        if (!m_filter || m_filter(m_rows.last()))
            m_view.append(int(m_rows.size()) - 1);
    }
}

void RowSet::clear()
{
    m_rows.clear();
    m_view.clear();
    m_cursor = 0;
}

QVariant RowSet::at(int row, const QString &column) const
{
    const int c = fieldIndex(column);
    if (row < 0 || row >= m_view.size() || c < 0)
        return QVariant();
    return m_rows[m_view[row]][c];
}

void RowSet::setValue(int row, const QString &column, const QVariant &value)
{
    const int c = fieldIndex(column);
    if (row < 0 || row >= m_view.size() || c < 0)
        return;
    m_rows[m_view[row]][c] = value;
}

QVariant RowSet::at(int row, int column) const
{
    if (row < 0 || row >= m_view.size() || column < 0 || column >= m_columns.size())
        return QVariant();
    return m_rows[m_view[row]][column];
}

void RowSet::setValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= m_view.size() || column < 0 || column >= m_columns.size())
        return;
    m_rows[m_view[row]][column] = value;
}

void RowSet::sort(const QList<SortKey> &keys)
{
    QVector<QPair<int, Qt::SortOrder>> cols;
    for (const SortKey &k : keys) {
        const int c = fieldIndex(k.column);
        if (c >= 0)
            cols.append({c, k.order});
    }
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&cols](const QVariantList &a, const QVariantList &b) {
                         for (const auto &[c, order] : cols) {
                             const int r = compareValues(a[c], b[c]);
                             if (r != 0)
                                 return order == Qt::AscendingOrder ? r < 0 : r > 0;
                         }
                         return false;
                     });
    rebuildView();
}

void RowSet::sort(const QString &column, Qt::SortOrder order)
{
    sort(QList<SortKey>{{column, order}});
}

void RowSet::setFilter(Filter filter)
{
    m_filter = std::move(filter);
    rebuildView();
}

void RowSet::setFilter(const QString &column, const QVariant &value)
{
    const int c = fieldIndex(column);
    setFilter([c, value](const QVariantList &row) {
        if (c < 0)
            return false;
        const QVariant &v = row[c];
        if (v.isNull() || value.isNull())
            return v.isNull() && value.isNull();
        if (isNumber(v) && isNumber(value))
            return v.toDouble() == value.toDouble();
        return v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0;
    });
}

void RowSet::clearFilter()
{
    m_filter = nullptr;
    rebuildView();
}

void RowSet::rebuildView()
{
    m_view.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!m_filter || m_filter(m_rows[i]))
            m_view.append(i);
    }
    m_cursor = 0;
}

void RowSet::first()
{
    m_cursor = 0;
}

void RowSet::next()
{
    if (m_cursor < m_view.size())
        ++m_cursor;
}

bool RowSet::eof() const
{
    return m_cursor >= m_view.size();
}

int RowSet::fieldIndex(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

QVariant RowSet::value(int index) const
{
    if (eof() || index < 0 || index >= m_columns.size())
        return QVariant();
    return m_rows[m_view[m_cursor]][index];
}

} // namespace kd::report
