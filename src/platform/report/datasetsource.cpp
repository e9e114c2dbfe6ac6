/*
 * Reads a dataset's rows for a report, with m_row choosing the path. While it is negative, values
 * come from the dataset's current fields; first() sets it to 0, and from then on they come from
 * rowValue() by index. A closed dataset has no fields and is at its end.
 */
#include "platform/report/datasetsource.h"

#include "platform/db/dataset.h"

namespace kd::report {

DatasetSource::DatasetSource(const db::Dataset &dataset)
    : m_dataset(dataset)
{
}

void DatasetSource::first()
{
    m_row = 0;
}

void DatasetSource::next()
{
    // Record 3 has index 2, so recNo() taken as an index is already one row further.
    if (m_row < 0)
        m_row = m_dataset.recNo(); // the row after the current one
    else if (m_row < m_dataset.recordCount())
        ++m_row;
}

bool DatasetSource::eof() const
{
    if (!m_dataset.isOpen())
        return true;
    // recNo() may be 0 while a row is in edit, and that row can still be read.
    if (m_row < 0)
        return m_dataset.recNo() == 0 && !m_dataset.isEditing();
    return m_row >= m_dataset.recordCount();
}

int DatasetSource::fieldCount() const
{
    return m_dataset.isOpen() ? m_dataset.fieldCount() : 0;
}

int DatasetSource::fieldIndex(const QString &name) const
{
    return m_dataset.isOpen() ? m_dataset.fieldIndex(name) : -1;
}

QString DatasetSource::fieldName(int index) const
{
    if (index < 0 || index >= fieldCount())
        return {};
    return m_dataset.field(index).name();
}

QVariant DatasetSource::value(int index) const
{
    if (index < 0 || index >= fieldCount() || eof())
        return {};
    if (m_row < 0)
        return m_dataset.field(index).value();
    return m_dataset.rowValue(m_row, index);
}

QVariant DatasetSource::valueAt(int bookmark, int index) const
{
    // A bookmark of -1, the current row, has no index to look up and gives null.
    if (bookmark < 0 || bookmark >= m_dataset.recordCount() || index < 0 || index >= fieldCount())
        return {};
    return m_dataset.rowValue(bookmark, index);
}

} // namespace kd::report
