/*
 * Serves a detail band from rows grouped beforehand. The constructor copies the row set and
 * records one half-open range per key; first() looks up the master's current key, and next(),
 * eof() and value() stay inside that range. first() has to be called again after each move of the
 * master, because nothing here follows the master's cursor.
 */
#include "stock/reports/detailrows.h"

namespace kd::stock::reports {

namespace {

// Master and detail keys both pass through here, so padding or letter case cannot part them.
QString keyText(const QVariant &value)
{
    return value.toString().trimmed().toUpper();
}

} // namespace

DetailRows::DetailRows(report::RowSet &rows, const QString &key, const report::RowSource &master,
                       const QString &masterKey)
    : m_columns(rows.columns())
    , m_master(master)
    , m_masterKey(masterKey)
{
    for (int c = 0; c < m_columns.size(); ++c)
        m_index.insert(m_columns[c].toLower(), c);
    const int keyColumn = rows.fieldIndex(key);
    const int width = int(m_columns.size());
    m_rows.reserve(rows.rowCount());
    QString previous;
    int r = 0;
    // Read through the cursor: by index, without a look-up of each column's name.
    for (rows.first(); !rows.eof(); rows.next(), ++r) {
        QVariantList values;
        values.reserve(width);
        for (int c = 0; c < width; ++c)
            values << rows.value(c);
        const QString k = keyText(values.value(keyColumn));
        // Keys A, A, B give A the range [0, 2) and B [2, 3). The test on r opens a range even when
        // the first key is empty, like previous.
        if (r == 0 || k != previous)
            m_ranges.insert(k, {r, r + 1});
        else
            m_ranges[k].second = r + 1;
        previous = k;
        m_rows.append(std::move(values));
    }
    m_cursor = m_end = 0;
}

void DetailRows::first()
{
    const auto range = m_ranges.value(keyText(m_master.value(m_masterKey)), {0, 0});
    m_cursor = range.first;
    m_end = range.second;
}

void DetailRows::next()
{
    if (m_cursor < m_end)
        ++m_cursor;
}

bool DetailRows::eof() const
{
    return m_cursor >= m_end;
}

int DetailRows::fieldIndex(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

QVariant DetailRows::value(int index) const
{
    if (eof() || index < 0 || index >= m_columns.size())
        return {};
    return m_rows[m_cursor].value(index);
}

} // namespace kd::stock::reports
