/*
 * Shows the caller's rows in a table and remembers the index of the one chosen. Enter, and a
 * double-click if enabled, go through choose; the cancel paths end in reject. Callers should read
 * chosen() after the dialog closes, since accept alone does not prove that a row was picked.
 */
#include "sales/counter/rowpickerwindow.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::sales {

RowPickerWindow::RowPickerWindow(const QString &objectName, const QString &caption,
                                 const QList<Column> &columns, const QList<QVariantMap> &rows,
                                 bool doubleClickChooses, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(int(rows.size()), int(columns.size()), this);
    m_grid->setObjectName(QStringLiteral("wwDBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    QStringList titles;
    for (const Column &column : columns)
        titles << column.title;
    m_grid->setHorizontalHeaderLabels(titles);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            // Field names are put in upper case for the lookup, so the row maps need upper-case
            // keys; a missing key gives an empty cell. Rows keep the order of the list, which
            // makes the grid row the index into the caller's rows.
            m_grid->setItem(
                r, c, new QTableWidgetItem(rows[r].value(columns[c].field.toUpper()).toString()));
        }
    }
    if (!rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
    // Lets eventFilter see the grid's keys before the table handles them.
    m_grid->installEventFilter(this);
    if (doubleClickChooses)
        connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });
    layout->addWidget(m_grid);

    auto *cancel = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    cancel->setObjectName(QStringLiteral("bcancelar"));
    // Keeps the button from becoming the dialog's default, where Enter would cancel.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel);
    auto *menu = new QAction(QStringLiteral("Cancelar"), this);
    menu->setObjectName(QStringLiteral("Cancelar1"));
    menu->setShortcut(Qt::Key_Escape);
    connect(menu, &QAction::triggered, this, &QDialog::reject);
    addAction(menu);
    resize(360, 300);
}

void RowPickerWindow::showEvent(QShowEvent *event)
{
    // Each showing starts without a choice, so a reused window cannot return the earlier one. The
    // cursor set by setCurrentRow is kept.
    m_chosen.reset();
    QDialog::showEvent(event);
    m_grid->setFocus();
}

void RowPickerWindow::setCurrentRow(int row)
{
    m_grid->setCurrentCell(row, 0);
}

void RowPickerWindow::choose()
{
    // An empty grid has current row -1: the dialog is still accepted, but chosen() stays empty.
    const int row = m_grid->currentRow();
    if (row >= 0)
        m_chosen = row;
    accept();
}

void RowPickerWindow::cancelInGrid()
{
    m_chosen.reset();
    reject();
}

bool RowPickerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
        if (key == Qt::Key_Escape) {
            cancelInGrid();
            // Returning true ends the key here, so neither the table nor the dialog acts on it
            // again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kd::sales
