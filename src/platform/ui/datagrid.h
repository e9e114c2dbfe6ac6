#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTableView>

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::ui {

// One column of a grid: the field, its width in characters and its title.
struct DataGridColumn
{
    QString field;
    int widthChars = 0; // 0: leave the view's default
    QString title;
    bool readOnly = false;
};

// The rows of a dataset as a table model: each field through its display format, the row
// being edited or inserted from the dataset's edit buffer (a row being inserted shows as an
// extra last row). Editable models write what is typed into the dataset's current row,
// putting it into edit first. The model follows the dataset's destruction: it then shows
// no row, so grid and dataset may go in any order.
class DataGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    DataGridModel(db::Dataset &dataset, QList<DataGridColumn> columns, QObject *parent = nullptr);

    // nullptr once the dataset is gone.
    db::Dataset *dataset() const;
    const QList<DataGridColumn> &columns() const { return m_columns; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }
    // The dataset row a model row shows; -1 for the row being inserted.
    int datasetRow(int modelRow) const;
    // The model row of the dataset's current row (the inserted one included); -1 when none.
    int currentModelRow() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value,
                 int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool isBufferRow(int modelRow) const;
    void reset();

    QPointer<db::Dataset> m_dataset;
    QList<DataGridColumn> m_columns;
    bool m_editable = false;
    bool m_resetting = false;
    bool m_inserting = false;
};

// A grid over a dataset, in the manner of the shop's windows: titled columns sized in
// characters, every other row painted in the alternate colour, the current row in black.
// Selecting a row moves the dataset and moving the dataset selects its row.
//
// Read-only by default; Enter and Esc are reported (enterPressed, escapePressed) instead of
// reaching the window. An editable grid edits rows in place: Enter moves to the next
// column and, past the last, posts the row and goes to the next one (lastRowPosted at the
// last row); Insert or Down past the last row appends a row (posting the one typed first),
// Ctrl+Delete asks for a deletion (deleteRequested); leaving a row posts it (the dataset's
// own rule when it moves), and a post takes the text of the cell still being edited. A text
// a cell's field cannot take is refused by the column's title.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setDataset(db::Dataset &dataset, const QList<DataGridColumn> &columns);
    // nullptr when none was set or it is gone.
    db::Dataset *dataset() const;
    DataGridModel *gridModel() const { return m_model; }

    void setAlternateRowColor(const QColor &color);
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // Posts the row being typed, if anything was typed into it (a blank new row is dropped);
    // false when its post was refused (the error shown).
    bool postRow();
    // Whether Insert and Down past the last row append a row (on by default).
    void setRowsAppendable(bool appendable) { m_appendable = appendable; }

signals:
    void enterPressed();
    void escapePressed();
    void focusEntered();
    void focusLeft();
    void deleteRequested();
    void lastRowPosted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void enterAdvance();
    void closeCellEditor();
    void applyWidths();
    void selectCurrent();
    void appendRow();
    int firstEditableColumn() const;

    DataGridModel *m_model = nullptr;
    bool m_editable = false;
    bool m_appendable = true;
    int m_column = 0;
    bool m_syncing = false;
};

} // namespace kd::ui
