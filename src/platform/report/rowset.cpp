/*
 * Keeps rows in memory under named columns and lets them be filtered, ordered and read one after
 * another. The rows themselves are in m_rows; m_view lists the positions of those that pass the
 * filter, and m_cursor is a place in m_view. Row numbers given from outside count in the view, not
 * in the stored rows. Whatever reorders or refilters the rows has to rebuild the view, which also
 * puts the cursor back to the first row. Each row has one value for every column, and the code
 * that indexes into rows relies on that.
 */
#include "platform/report/rowset.h"

#include "platform/db/error.h"
#include "platform/db/nativerows.h"
#include "platform/report/displayformat.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

namespace kd::report {

namespace {

// A boolean compares and sums as a number here, unlike in a display format.
bool isNumber(const QVariant &v)
{
    return DisplayFormat::isNumeric(v) || v.typeId() == QMetaType::Bool;
}

// Null comes before any value and equals another null. Numbers compare as doubles, dates with or
// without a time as moments, and any other pair, including mixed types, as text in the order of
// the user's locale.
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

// Names are unique without regard to case: a name already present gives its old index and keeps
// its old spelling. A new column goes to the end, and existing rows get a null for it so that they
// stay as long as the column list.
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

// Gives the index for each name in the order asked; on an empty set "Id" and "ID" both give 0.
// Rows are widened once after the last name, not once per new column.
QVector<int> RowSet::addColumns(const QStringList &names)
{
    QVector<int> indices;
    const qsizetype before = m_columns.size();
    for (const QString &name : names) {
        const QString key = name.toLower();
        const auto it = m_index.constFind(key);
        if (it != m_index.constEnd()) {
            indices.append(it.value());
            continue;
        }
        m_columns.append(name);
        m_index.insert(key, int(m_columns.size()) - 1);
        indices.append(int(m_columns.size()) - 1);
    }
    if (m_columns.size() > before)
        for (QVariantList &row : m_rows)
            row.resize(m_columns.size());
    return indices;
}

// Values beyond the last column are dropped, missing ones become null. A cursor that stood past
// the last row stands on the new one afterwards if it passes the filter.
void RowSet::appendRow(const QVariantList &values)
{
    QVariantList row = values.mid(0, m_columns.size());
    while (row.size() < m_columns.size())
        row.append(QVariant());
    m_rows.append(row);
    if (!m_filter || m_filter(m_rows.last()))
        m_view.append(int(m_rows.size()) - 1);
}

// Adds the columns of the query that are not there yet, then its rows. The native reader is tried
// first; when it declines by returning false, the rows are fetched through QSqlQuery.
void RowSet::appendQuery(QSqlQuery &query, const db::RowCompletion &complete)
{
    const QSqlRecord record = query.record();
    // Tells where each query column goes. With columns Id and Name in the set, a query for Name
    // and Amount gives 1 and 2, and Id stays null in its rows.
    QVector<int> target(record.count());
    for (int i = 0; i < record.count(); ++i)
        target[i] = addColumn(record.fieldName(i));
    // Must be taken after the loop above, which may have added columns.
    const int width = int(m_columns.size());
    bool inPlace = true;
    // True if the query columns are the first columns of the set in the same order, so the values
    // need no moving. A query that names a column twice fails this, and the later value wins.
    for (int i = 0; inPlace && i < record.count(); ++i)
        inPlace = target[i] == i;
    const auto store = [this](QVariantList &&row) {
        // Moved in whole: a year of rows is not copied twice.
        m_rows.append(std::move(row));
        if (!m_filter || m_filter(m_rows.last()))
            m_view.append(int(m_rows.size()) - 1);
    };
    const auto placed = [&](QVariantList &values) {
        if (inPlace)
            return;
        QVariantList row(width);
        for (int i = 0; i < record.count(); ++i)
            row[target[i]] = std::move(values[i]);
        values = std::move(row);
    };
    if (inPlace) {
        if (db::readRowsNatively(query, store, width, complete))
            return;
    } else if (db::readRowsNatively(query, store, record.count(), [&](QVariantList &row) {
                   // Places the values first, so that complete gets the row in the column order of
                   // this set, just as in the loop below.
                   placed(row);
                   if (complete)
                       complete(row);
               })) {
        return;
    }
    while (query.next()) {
        QVariantList row(width);
        for (int i = 0; i < record.count(); ++i)
            row[target[i]] = query.value(i);
        if (complete)
            complete(row);
        store(std::move(row));
    }
    // A read the engine broke off is no shorter report.
    if (query.lastError().isValid())
        throw db::Error::fromSql(query.lastError());
}

void RowSet::clear()
{
    // Columns and filter stay, so the filter also applies to rows added later.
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

// Does nothing for an unknown column or a row outside the view. The filter is not run again, so a
// row that no longer passes stays in the view until the next rebuild.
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
        // Unknown columns are left out of the ordering. If none remains, all rows count as equal
        // and the stable sort keeps them where they are.
        if (c >= 0)
            cols.append({c, k.order});
    }
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&cols](const QVariantList &a, const QVariantList &b) {
                         for (const auto &[c, order] : cols) {
                             const int r = compareValues(a[c], b[c]);
                             // The result is turned round for descending order, nulls included, so
                             // they come last there.
                             if (r != 0)
                                 return order == Qt::AscendingOrder ? r < 0 : r > 0;
                         }
                         return false;
                     });
    // The view holds positions in m_rows, and these now belong to other rows.
    rebuildView();
}

namespace {

// One value of an ordering key, in the form that compares as the database does.
struct OrderValue
{
    // The order of these names matters: compare() ranks values of different kinds by it, so nulls
    // come first, then numbers, dates and texts.
    enum Kind { Null, Number, Stamp, Text } kind = Null;
    double number = 0;
    qint64 stamp = 0;
    // The row's own text where it holds one (the rows stay put while they are ordered),
    // else the value as text.
    const QString *text = nullptr;
    QString converted;

    // Chooses on each call instead of letting text point at converted, because such a pointer
    // would go stale when the key is copied or moved.
    const QString &textValue() const { return text ? *text : converted; }

    explicit OrderValue(const QVariant &v)
    {
        if (v.isNull())
            return;
        if (isNumber(v)) {
            kind = Number;
            number = v.toDouble();
        } else if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
            // The clock value: a TIMESTAMP has no zone, so none is looked up.
            kind = Stamp;
            if (v.typeId() == QMetaType::QDate) {
                // Days times the milliseconds in a day, the same scale as for a date with time
                // below. A plain date thus equals midnight of that day, and the next day is
                // 86400000 higher.
                stamp = static_cast<const QDate *>(v.constData())->toJulianDay() * 86400000;
            } else {
                const auto *dt = static_cast<const QDateTime *>(v.constData());
                stamp = dt->date().toJulianDay() * 86400000 + dt->time().msecsSinceStartOfDay();
            }
        } else {
            kind = Text;
            // Points into the variant of the row, so the row must not be changed or moved as long
            // as keys are compared.
            if (v.typeId() == QMetaType::QString)
                text = static_cast<const QString *>(v.constData());
            else
                converted = v.toString();
        }
    }
    int compare(const OrderValue &o) const
    {
        if (kind != o.kind)
            return kind < o.kind ? -1 : 1;
        switch (kind) {
        case Number:
            return number < o.number ? -1 : (number > o.number ? 1 : 0);
        case Stamp:
            return stamp < o.stamp ? -1 : (stamp > o.stamp ? 1 : 0);
        case Text:
            // Compares by character code, not by locale as sort() does: "Z" comes before "a".
            return QString::compare(textValue(), o.textValue(), Qt::CaseSensitive);
        case Null:
            break;
        }
        return 0;
    }
};

} // namespace

// Orders only the rows from the given position on, ascending; those before it stay put. Equal rows
// keep their order.
void RowSet::orderFrom(int from, const QStringList &columns)
{
    // A negative start means the first row. A start past the end leaves nothing to order, and the
    // method returns below.
    from = std::clamp(from, 0, int(m_rows.size()));
    QVector<int> cols;
    for (const QString &name : columns) {
        const int c = fieldIndex(name);
        if (c >= 0)
            cols.append(c);
    }
    const int count = int(m_rows.size()) - from;
    if (count < 2 || cols.isEmpty())
        return;
    // Keys taken once per row, not once per comparison.
    const int width = int(cols.size());
    std::vector<OrderValue> keys;
    // The keys lie in one flat list, row after row: with two columns the second key of row 3 is at
    // 3 * 2 + 1 = 7. Row numbers here count from the start position.
    keys.reserve(size_t(count) * size_t(width));
    for (int r = from; r < m_rows.size(); ++r)
        for (int c : std::as_const(cols))
            keys.emplace_back(m_rows[r][c]);
    const auto compareRows = [&](int a, int b) {
        for (int k = 0; k < width; ++k) {
            const int r = keys[size_t(a) * width + k].compare(keys[size_t(b) * width + k]);
            if (r != 0)
                return r;
        }
        return 0;
    };
    // Rows written in the order of their dates mostly come back in it.
    bool ordered = true;
    for (int i = 1; ordered && i < count; ++i)
        ordered = compareRows(i - 1, i) <= 0;
    // Nothing has moved, so the view is still right and the cursor keeps its place.
    if (ordered)
        return;
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    // Sorts positions and leaves the rows alone, since the text keys still point into them.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compareRows(a, b) < 0; });
    // Needs a second list, because moving rows straight to their new places would overwrite some
    // not yet taken. With from = 10 and the order 2, 0, 1, the rows 12, 10, 11 end up at 10, 11,
    // 12.
    QVector<QVariantList> sorted;
    sorted.reserve(count);
    for (int i : order)
        sorted.append(std::move(m_rows[from + i]));
    for (int i = 0; i < count; ++i)
        m_rows[from + i] = std::move(sorted[i]);
    rebuildView();
}

void RowSet::sort(const QString &column, Qt::SortOrder order)
{
    sort(QList<SortKey>{{column, order}});
}

// The filter is kept and also decides on rows appended later. An empty function lets every row
// pass.
void RowSet::setFilter(Filter filter)
{
    m_filter = std::move(filter);
    rebuildView();
}

void RowSet::setFilter(const QString &column, const QVariant &value)
{
    const int c = fieldIndex(column);
    // The column is looked up once; new columns go to the end, so the index stays right. An
    // unknown column lets no row pass, even if a column of that name is added afterwards.
    setFilter([c, value](const QVariantList &row) {
        if (c < 0)
            return false;
        const QVariant &v = row[c];
        // A null value selects the rows where the column is null, and a null in a row matches
        // nothing else.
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
    // The old place may belong to another row now or lie past the end.
    m_cursor = 0;
}

void RowSet::first()
{
    m_cursor = 0;
}

void RowSet::next()
{
    // Stops one past the last row, where eof() is true, so further calls do no harm to a later
    // append or first().
    if (m_cursor < m_view.size())
        ++m_cursor;
}

bool RowSet::eof() const
{
    return m_cursor >= m_view.size();
}

int RowSet::fieldIndex(const QString &name) const
{
    // Gives -1 for an unknown name, which the methods here test before they index a row.
    return m_index.value(name.toLower(), -1);
}

QVariant RowSet::value(int index) const
{
    // Past the last row, or in an empty set, the value is null, so a reader need not check eof()
    // first.
    if (eof() || index < 0 || index >= m_columns.size())
        return QVariant();
    return m_rows[m_view[m_cursor]][index];
}

} // namespace kd::report
