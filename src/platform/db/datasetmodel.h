#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

namespace kd::db {

class Dataset;

// One column of a grid over a dataset: the field, its title and width in pixels (0: leave).
struct GridColumn
{
    QString field;
    QString title;
    int width = 0;
};

// A read-only table model over a dataset's rows, showing each field through its display
// format; it follows the dataset's opens, posts and deletes, and its destruction (then it
// shows nothing), so model and dataset may go in any order.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // No columns: every field, titled by its name.
    explicit DatasetModel(Dataset &dataset, QList<GridColumn> columns = {},
                          QObject *parent = nullptr);

    // nullptr once the dataset is gone.
    Dataset *dataset() const;
    const QList<GridColumn> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void resolveColumns();

    QPointer<Dataset> m_dataset;
    QList<GridColumn> m_requested;
    QList<GridColumn> m_columns;
    QList<int> m_fieldIndexes;
    bool m_resetting = false;
};

} // namespace kd::db
