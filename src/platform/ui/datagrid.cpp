/*
 * Shows the rows of a dataset in a table view and lets the user edit them in place. The model
 * reads saved rows from the dataset and the row being typed from its edit buffer, and turns the
 * dataset's signals into model resets or repaints. The view keeps its current row and the
 * dataset's current record in step both ways, with m_syncing stopping one direction from answering
 * the other. Typed text goes from the cell editor through setData() into a field and is saved when
 * the row is posted, so an open editor has to be committed before a post.
 */
#include "platform/ui/datagrid.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

namespace kd::ui {

DataGridModel::DataGridModel(db::Dataset &dataset, QList<DataGridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataset(&dataset)
    , m_columns(std::move(columns))
{
    // A dataset that dies leaves the grid empty, never pointing at it.
    connect(&dataset, &QObject::destroyed, this, [this] {
        // A reset opened by rowsAboutToChange may still be pending, and it is then closed here
        // instead of being begun twice. The QPointer is already null when destroyed is emitted, so
        // rowCount() gives 0 from here on.
        if (!m_resetting)
            beginResetModel();
        m_resetting = false;
        endResetModel();
    });
    // This signal opens the reset and rowsChanged closes it. m_resetting lets repeated
    // announcements open only one, because each beginResetModel() needs exactly one
    // endResetModel().
    connect(&dataset, &db::Dataset::rowsAboutToChange, this, [this] {
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
    });
    connect(&dataset, &db::Dataset::rowsChanged, this, [this] {
        // A change that arrives unannounced still gets a complete reset of its own.
        if (!m_resetting)
            beginResetModel();
        m_resetting = false;
        endResetModel();
    });
    // Entering and leaving insert changes the number of rows shown; an edit begun or ended
    // only redraws its row, so that the cell being typed keeps its editor.
    m_inserting = dataset.state() == db::DatasetState::Insert;
    connect(&dataset, &db::Dataset::stateChanged, this, [this] {
        const bool inserting = m_dataset && m_dataset->state() == db::DatasetState::Insert;
        // With 5 records, entering insert takes rowCount() from 5 to 6, which a repaint cannot
        // express. A closed or vanished dataset drops to 0 rows and needs the reset too.
        if (inserting != m_inserting || !m_dataset || !m_dataset->isOpen()) {
            m_inserting = inserting;
            reset();
            return;
        }
        const int row = currentModelRow();
        if (row >= 0 && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(&dataset, &db::Dataset::fieldChanged, this, [this] {
        // The whole row is repainted, without looking up which column shows the changed field.
        const int row = currentModelRow();
        if (row >= 0 && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

db::Dataset *DataGridModel::dataset() const
{
    return m_dataset;
}

void DataGridModel::reset()
{
    // A reset already open will be ended by the handler that closes it, and views reread
    // everything then, so a nested one is left out.
    if (m_resetting)
        return;
    beginResetModel();
    endResetModel();
}

int DataGridModel::datasetRow(int modelRow) const
{
    if (!m_dataset)
        return -1;
    // With 5 records and an insert under way, model row 5 is the extra one and has no record
    // behind it. Other rows pass through unchecked, so callers test the range themselves.
    if (m_dataset->state() == db::DatasetState::Insert && modelRow == m_dataset->recordCount())
        return -1;
    return modelRow;
}

int DataGridModel::currentModelRow() const
{
    if (!m_dataset || !m_dataset->isOpen())
        return -1;
    // Rows count from 0, so recordCount() is the position just past the last saved record, where
    // rowCount() adds its extra row.
    if (m_dataset->state() == db::DatasetState::Insert)
        return m_dataset->recordCount();
    // recNo() counts from 1: record 3 is model row 2, and a recNo() of 0 comes out as -1, no row.
    return m_dataset->recNo() - 1;
}

bool DataGridModel::isBufferRow(int modelRow) const
{
    // data() and setData() both ask this to choose between the edit buffer and the saved rows.
    return m_dataset && m_dataset->isEditing() && modelRow == currentModelRow();
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataset || !m_dataset->isOpen())
        return 0;
    return m_dataset->recordCount() + (m_dataset->state() == db::DatasetState::Insert ? 1 : 0);
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataset || !index.isValid() || index.column() >= m_columns.size()
        || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    // The field is looked up by name on each call, so a column whose name the dataset does not
    // know shows blank cells.
    const int field = m_dataset->fieldIndex(m_columns.at(index.column()).field);
    if (field < 0)
        return {};
    if (isBufferRow(index.row())) {
        const db::Field f = m_dataset->field(field);
        // The editor starts from the field's plain text, while the painted cell uses the display
        // format.
        return role == Qt::EditRole ? f.asString() : f.displayText();
    }
    const int row = datasetRow(index.row());
    if (row < 0 || row >= m_dataset->recordCount())
        return {};
    if (role == Qt::EditRole)
        return db::valueToText(m_dataset->rowValue(row, field));
    return m_dataset->rowDisplayText(row, field);
}

bool DataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_dataset || !m_editable || role != Qt::EditRole || !index.isValid())
        return false;
    const int field = m_dataset->fieldIndex(m_columns.at(index.column()).field);
    if (field < 0)
        return false;
    const QString title = m_columns.at(index.column()).title;
    // The view's delegate calls this method, and exceptions must not travel through Qt's event
    // handling, so a refused value ends here as a message and a false result.
    try {
        // Typing into a row that is not in the buffer first makes it the current record, then
        // opens it for edit. Model row 2, for instance, needs recNo() 3.
        if (!isBufferRow(index.row())) {
            const int row = datasetRow(index.row());
            if (row < 0)
                return false;
            // Moving posts the row being typed; a refused post keeps it where it is.
            if (m_dataset->recNo() != row + 1)
                m_dataset->setRecNo(row + 1);
            // Still editing on another record means the move was refused. Going on would write the
            // text into the wrong row.
            if (m_dataset->isEditing() && m_dataset->recNo() != row + 1)
                return false;
            m_dataset->edit();
        }
        // Checked again because edit() may not have opened the row, and the field written below
        // belongs to whatever row is current.
        if (!m_dataset->isEditing() || currentModelRow() != index.row())
            return false;
        m_dataset->field(field).setAsString(value.toString());
    } catch (const kd::Error &) {
        // The engine's or the reader's words name a column, not what the user sees.
        dialogs::warning(QStringLiteral("Atenção"),
                         QStringLiteral("O valor digitado em \"%1\" não é válido: \"%2\"!")
                             .arg(title, value.toString().trimmed()));
        return false;
    }
    return true;
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size())
        return m_columns.at(section).title;
    if (orientation == Qt::Vertical)
        return section + 1;
    return {};
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without this flag the view opens no editor on a read-only column, though its cells can still
    // be selected.
    if (m_editable && !m_columns.at(index.column()).readOnly)
        result |= Qt::ItemIsEditable;
    return result;
}

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, Qt::black);
    colours.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(colours);
}

void DataGrid::setDataset(db::Dataset &dataset, const QList<DataGridColumn> &columns)
{
    DataGridModel *old = m_model;
    // The new model is installed before the old one is deleted, so the view never holds a deleted
    // model. It starts out not editable, hence the grid's own setting is handed over.
    m_model = new DataGridModel(dataset, columns, this);
    m_model->setEditable(m_editable);
    setModel(m_model);
    delete old;
    applyWidths();
    // Connected after setModel(), so the view's own handling of the reset runs first. That clears
    // the current index, which selectCurrent() then restores from the dataset.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        selectCurrent();
    });
    connect(&dataset, &db::Dataset::currentChanged, this, &DataGrid::selectCurrent);
    // A post writes what the open cell editor holds: a row typed and left by closing the
    // window is saved as typed.
    connect(&dataset, &db::Dataset::flushRequested, this, [this] {
        if (QWidget *editor = indexWidget(currentIndex()))
            commitData(editor);
    });
    // setModel() creates a new selection model, so this connection has to be made after it and
    // again for each model.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // A selection made by selectCurrent() came from the dataset and must not move it
                // again.
                if (m_syncing || !current.isValid() || !m_model)
                    return;
                db::Dataset *ds = m_model->dataset();
                if (!ds || !ds->isOpen() || current.row() == m_model->currentModelRow())
                    return;
                const int row = m_model->datasetRow(current.row());
                if (row >= 0)
                    ds->setRecNo(row + 1);
            });
    selectCurrent();
}

db::Dataset *DataGrid::dataset() const
{
    return m_model ? m_model->dataset() : nullptr;
}

void DataGrid::setAlternateRowColor(const QColor &color)
{
    // An invalid colour turns the alternate painting off.
    setAlternatingRowColors(color.isValid());
    QPalette colours = palette();
    colours.setColor(QPalette::AlternateBase, color);
    setPalette(colours);
}

void DataGrid::setEditable(bool editable)
{
    // Remembered here as well as in the model, so the call works before or after setDataset(). The
    // model's flag admits the write and the triggers below decide how an editor opens.
    m_editable = editable;
    if (m_model)
        m_model->setEditable(editable);
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
}

void DataGrid::applyWidths()
{
    if (!m_model)
        return;
    // A character of the width is a digit's width; a title never gets cut.
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const QFontMetrics titles = horizontalHeader()->fontMetrics();
    for (int i = 0; i < m_model->columns().size(); ++i) {
        const DataGridColumn &column = m_model->columns().at(i);
        if (column.widthChars > 0) {
            // With 7-pixel digits, 10 characters give 10 * 7 + 12 = 82 pixels; a title 90 pixels
            // wide needs 90 + 20 = 110, and the larger wins.
            setColumnWidth(i, std::max(column.widthChars * charWidth + 12,
                                       titles.horizontalAdvance(column.title) + 20));
        }
    }
}

void DataGrid::selectCurrent()
{
    if (!m_model)
        return;
    const int row = m_model->currentModelRow();
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    const QModelIndex current = currentIndex();
    // On the right row already, the cell is left alone so that the user's column and any open
    // editor stay put.
    if (current.isValid() && current.row() == row)
        return;
    m_syncing = true;
    // A post redraws the rows and forgets the cell: the column the user was in is kept.
    setCurrentIndex(m_model->index(row, current.isValid() ? current.column() : m_column));
    m_syncing = false;
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Only a valid index is remembered. The empty one that follows a reset would otherwise erase
    // the column selectCurrent() needs.
    if (current.isValid() && m_model && current.column() < m_model->columnCount())
        m_column = current.column();
}

void DataGrid::appendRow()
{
    db::Dataset *ds = dataset();
    if (!ds || !ds->isOpen() || !m_appendable)
        return;
    // Committed before the test below, since text still in the editor would not yet count as a
    // modification and the row would pass for blank.
    closeCellEditor();
    // A new row still blank is where the next one would be typed.
    if (ds->state() == db::DatasetState::Insert && !ds->isModified())
        return;
    // Appending posts the row being typed first.
    try {
        ds->append();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    // The new row is typed from its first column that takes text.
    const int row = m_model->currentModelRow();
    if (row >= 0)
        setCurrentIndex(m_model->index(row, firstEditableColumn()));
}

void DataGrid::closeCellEditor()
{
    // The cell being typed is written and its editor closed: a post redraws every row, and
    // an editor left open would keep the focus over a row that is gone.
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        // NoHint closes the editor without moving to another cell; the callers choose the next
        // one.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool DataGrid::postRow()
{
    db::Dataset *ds = dataset();
    if (!ds || !ds->isOpen() || !ds->isEditing())
        return true;
    closeCellEditor();
    ds->flushEdits();
    // Asked only after the editor's text has been written. An unmodified row, new or existing, is
    // cancelled instead of posted, and that counts as success.
    if (!ds->isModified()) {
        ds->cancel();
        return true;
    }
    try {
        return ds->post();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        emit escapePressed();
        // Accepting the event keeps the key from going on to the parent window.
        event->accept();
        return;
    }
    if (!m_editable) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit enterPressed();
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        enterAdvance();
        event->accept();
        return;
    }
    if (key == Qt::Key_Insert) {
        appendRow();
        event->accept();
        return;
    }
    if (key == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        emit deleteRequested();
        event->accept();
        return;
    }
    if (key == Qt::Key_Down && m_model) {
        const QModelIndex current = currentIndex();
        // In a grid of 3 rows, Down on row 2 appends because 2 + 1 reaches rowCount(). An empty
        // grid, having no current cell, appends as well. The key is consumed even when appending
        // is switched off.
        if (!current.isValid() || current.row() + 1 >= m_model->rowCount()) {
            appendRow();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::enterAdvance()
{
    // This is a copy whose row number stays readable after the post has reset the model.
    const QModelIndex current = currentIndex();
    if (!m_model || !current.isValid())
        return;
    int next = current.column() + 1;
    // Read-only columns are skipped: from column 0 with column 1 read-only, Enter lands on column
    // 2.
    while (next < m_model->columnCount() && m_model->columns().at(next).readOnly)
        ++next;
    if (next < m_model->columnCount()) {
        setCurrentIndex(m_model->index(current.row(), next));
        return;
    }
    // Past the last column the row is posted and the next one is typed.
    if (!postRow())
        return;
    // The row count is read after the post. On row 3 of 4, 3 + 1 is not below 4, so lastRowPosted
    // is emitted, and adding a row is left to whoever listens.
    if (current.row() + 1 < m_model->rowCount())
        setCurrentIndex(m_model->index(current.row() + 1, firstEditableColumn()));
    else
        emit lastRowPosted();
}

int DataGrid::firstEditableColumn() const
{
    for (int i = 0; m_model && i < m_model->columns().size(); ++i) {
        if (!m_model->columns().at(i).readOnly)
            return i;
    }
    // Also the answer when there is no model or when all columns are read-only.
    return 0;
}

void DataGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // Emitted also when focus comes back from a cell editor, so it can arrive twice with no
    // focusLeft between.
    emit focusEntered();
}

void DataGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    // A cell's own editor taking the focus is no leaving of the grid.
    QWidget *now = QApplication::focusWidget();
    // Cell editors are descendants of the grid. With no focus widget at all, as when the
    // application loses focus, the grid does count as left.
    if (now && isAncestorOf(now))
        return;
    emit focusLeft();
}

} // namespace kd::ui
