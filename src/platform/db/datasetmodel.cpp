/*
 * Serves a dataset's rows to Qt views by asking the dataset for each value, so the model itself
 * holds only columns and field positions. Dataset signals drive it: rowsAboutToChange opens a
 * model reset, rowsChanged works the columns out again and closes it, and a field or state change
 * repaints the current row. m_resetting remembers an open reset, so that each begin gets exactly
 * one end.
 */
#include "platform/db/datasetmodel.h"

#include "platform/db/dataset.h"

namespace kd::db {

DatasetModel::DatasetModel(Dataset &dataset, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataset(&dataset)
    , m_requested(std::move(columns))
{
    resolveColumns();
    // A dataset that dies leaves the model empty, never pointing at it.
    connect(&dataset, &QObject::destroyed, this, [this] {
        // A reset may already be open when the dataset dies; it is then only closed here, as a
        // second begin would have no end.
        if (!m_resetting)
            beginResetModel();
        m_resetting = false;
        m_columns.clear();
        m_fieldIndexes.clear();
        endResetModel();
    });
    connect(&dataset, &Dataset::rowsAboutToChange, this, [this] {
        if (m_resetting)
            return;
        m_resetting = true;
        beginResetModel();
    });
    connect(&dataset, &Dataset::rowsChanged, this, [this] {
        // A rowsChanged with no announcement before it opens its own reset.
        if (!m_resetting)
            beginResetModel();
        resolveColumns();
        m_resetting = false;
        endResetModel();
    });
    // The row being edited shows its buffer.
    auto currentRowChanged = [this] {
        const int row = m_dataset ? m_dataset->recNo() - 1 : -1;
        // recNo() 3 is row 2, and recNo() 0 gives -1, for which nothing is repainted.
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    };
    connect(&dataset, &Dataset::fieldChanged, this, currentRowChanged);
    connect(&dataset, &Dataset::stateChanged, this, currentRowChanged);
}

Dataset *DatasetModel::dataset() const
{
    return m_dataset;
}

void DatasetModel::resolveColumns()
{
    // Starting from the request each time drops columns derived from an earlier field list.
    m_columns = m_requested;
    if (m_columns.isEmpty()) {
        for (const QString &name : m_dataset->fieldNames())
            m_columns.append({name, name, 0});
    }
    m_fieldIndexes.clear();
    // An unknown field keeps its place as -1, so both lists stay parallel and data() answers it
    // with an empty value.
    for (const GridColumn &column : std::as_const(m_columns))
        m_fieldIndexes.append(m_dataset->fieldIndex(column.field));
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataset ? 0 : m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataset || !index.isValid() || index.column() >= m_fieldIndexes.size())
        return {};
    const int field = m_fieldIndexes.at(index.column());
    if (field < 0)
        return {};
    if (role == Qt::DisplayRole)
        return m_dataset->rowDisplayText(index.row(), field);
    if (role == Qt::EditRole)
        return m_dataset->rowValue(index.row(), field);
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size())
        return m_columns.at(section).title;
    if (orientation == Qt::Vertical)
        return section + 1;
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without ItemIsEditable, views open no editor.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

} // namespace kd::db
