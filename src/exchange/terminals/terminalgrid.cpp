/*
 * Shows the checkouts as an editable table and writes each edit to the database at once. reload()
 * reads the stored rows and rebuilds all cells from them; cellEdited() turns a changed cell into a
 * save and then calls reload(), so the grid shows what was stored. The line after the stored rows
 * is the new one, and m_pending carries what was typed there across reloads until it has the
 * DESCRIÇÃO that serves as its key. m_loading tells cells filled by code from cells changed by the
 * user. The constructor only sets up the columns, so reload() must be called before anything is
 * listed.
 */
#include "exchange/terminals/terminalgrid.h"

#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>

namespace kd::exchange::terminals {

namespace {

// Situacao has no text in the row and would land on the default, descricao, so callers must sort
// that column out before they ask for a field.
QString &fieldOf(TerminalRow &row, TerminalGrid::Column column)
{
    switch (column) {
    case TerminalGrid::Column::Cx:
        return row.cx;
    case TerminalGrid::Column::Hostname:
        return row.hostname;
    case TerminalGrid::Column::Caminho:
        return row.caminho;
    case TerminalGrid::Column::Atualizar:
        return row.atualizar;
    default:
        return row.descricao;
    }
}

// Any value other than 0 and 1 gets the cancel icon, so an unexpected value does not look like a
// checkout that takes part.
QIcon situationIcon(int value)
{
    QStyle *style = QApplication::style();
    switch (value) {
    case 0:
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    case 1:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    default:
        return style->standardIcon(QStyle::SP_DialogCancelButton);
    }
}

} // namespace

TerminalGrid::TerminalGrid(TerminalTable table, QList<ShownColumn> columns,
                           std::function<int(const TerminalRow &)> situacao, QWidget *parent)
    : QTableWidget(parent)
    , m_table(table)
    , m_columns(std::move(columns))
    , m_situacao(std::move(situacao))
{
    setColumnCount(int(m_columns.size()));
    QStringList titles;
    for (const ShownColumn &c : m_columns)
        titles << c.title;
    setHorizontalHeaderLabels(titles);
    // The path takes the room left, so that every column, the name too, stays in sight.
    const int path = columnOf(Column::Caminho);
    // columnOf() answers -1 when the screen shows no path column; the last column then takes the
    // spare width instead.
    if (path >= 0) {
        horizontalHeader()->setStretchLastSection(false);
        for (int c = 0; c < m_columns.size(); ++c) {
            const Column column = m_columns.at(c).column;
            if (c == path)
                horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
            else
                setColumnWidth(
                    c, column == Column::Descricao   ? 160
                       : column == Column::Hostname  ? 130
                       : column == Column::Atualizar ? std::max(
                             90, fontMetrics().horizontalAdvance(m_columns.at(c).title) + 24)
                                                     : 48);
        }
    } else {
        horizontalHeader()->setStretchLastSection(true);
    }
    // This signal also fires when code fills or paints a cell, which is why cellEdited() checks
    // m_loading and other changes made by code block signals.
    connect(this, &QTableWidget::cellChanged, this, &TerminalGrid::cellEdited);
}

QString TerminalGrid::missingText()
{
    return QStringLiteral("Informe a DESCRIÇÃO do terminal para gravar esta linha.");
}

// DESCRIÇÃO is left out of the test because a line that has it is saved, not kept. Ticking the box
// alone gives "SIM" and counts as typed; unticking it again gives "NAO", and with the other fields
// empty the line counts as blank.
bool TerminalGrid::hasUnsavedLine() const
{
    return !m_pending.cx.isEmpty() || !m_pending.hostname.isEmpty() || !m_pending.caminho.isEmpty()
           || m_pending.atualizar.compare(QLatin1String("SIM"), Qt::CaseInsensitive) == 0;
}

// Setting the tooltip or background raises cellChanged like an edit, so callers must hold
// m_loading or block signals; otherwise cellEdited() would call back into this method. The new
// line's cells must already exist, or nothing is marked.
void TerminalGrid::showPending()
{
    const int name = columnOf(Column::Descricao);
    QTableWidgetItem *cell = name >= 0 ? item(int(m_rows.size()), name) : nullptr;
    if (!cell)
        return;
    const bool missing = hasUnsavedLine();
    cell->setToolTip(missing ? missingText() : QString());
    cell->setBackground(missing ? QBrush(QColor(255, 255, 180)) : QBrush());
}

int TerminalGrid::columnOf(Column column) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).column == column)
            return i;
    }
    return -1;
}

void TerminalGrid::reload()
{
    m_loading = true;
    try {
        m_rows = m_table.rows();
    } catch (const db::Error &e) {
        // After a failed read the grid keeps only the new line, so no outdated checkout can be
        // edited.
        m_rows.clear();
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
    setRowCount(int(m_rows.size()) + 1);
    for (int r = 0; r <= m_rows.size(); ++r) {
        TerminalRow row = r < m_rows.size() ? m_rows.at(r) : m_pending;
        for (int c = 0; c < m_columns.size(); ++c) {
            auto *item = new QTableWidgetItem;
            const Column column = m_columns.at(c).column;
            if (column == Column::Situacao) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                // The new line gets no situation, as it is not a stored checkout yet.
                if (r < m_rows.size() && m_situacao) {
                    const int value = m_situacao(row);
                    item->setIcon(situationIcon(value));
                    item->setData(Qt::UserRole, value);
                }
            } else if (column == Column::Atualizar) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                item->setCheckState(
                    row.atualizar.trimmed().compare(QLatin1String("SIM"), Qt::CaseInsensitive) == 0
                        ? Qt::Checked
                        : Qt::Unchecked);
            } else {
                item->setText(fieldOf(row, column));
            }
            // The table takes ownership of the item and deletes the one it replaces, so item
            // pointers taken before a reload must not be used after it.
            setItem(r, c, item);
        }
    }
    // Must come before m_loading is released, since it changes a cell.
    showPending();
    m_loading = false;
}

void TerminalGrid::cellEdited(int row, int column)
{
    if (m_loading || column < 0 || column >= m_columns.size())
        return;
    // Any line past the stored ones is the new line and has no old key.
    const bool fresh = row >= m_rows.size();
    TerminalRow edited = fresh ? TerminalRow{QString(), QString(), QString(), QString(),
                                             QStringLiteral("NAO")}
                               : m_rows.at(row);
    const Column which = m_columns.at(column).column;
    QTableWidgetItem *cell = item(row, column);
    if (which == Column::Atualizar)
        edited.atualizar = cell->checkState() == Qt::Checked ? QStringLiteral("SIM")
                                                             : QStringLiteral("NAO");
    else if (which != Column::Situacao)
        fieldOf(edited, which) = cell->text().trimmed();
    if (fresh) {
        // A new line takes everything typed in it so far and is saved once it has its name.
        for (int c = 0; c < m_columns.size(); ++c) {
            const Column other = m_columns.at(c).column;
            QTableWidgetItem *typed = item(row, c);
            if (!typed || other == Column::Situacao)
                continue;
            if (other == Column::Atualizar)
                edited.atualizar = typed->checkState() == Qt::Checked ? QStringLiteral("SIM")
                                                                      : QStringLiteral("NAO");
            else
                fieldOf(edited, other) = typed->text().trimmed();
        }
        if (edited.descricao.isEmpty()) {
            // Kept until it has its name, through reloads too, and the name's cell says so.
            m_pending = edited;
            // m_loading is false here, so the marking itself has to be kept from coming back as an
            // edit.
            const QSignalBlocker block(this);
            showPending();
            return;
        }
        m_pending = {};
    }
    try {
        // The key passed is the name as last read, because the edit may have changed DESCRIÇÃO
        // itself; an empty key makes save() insert.
        m_table.save(fresh ? QString() : m_rows.at(row).descricao, edited);
    } catch (const db::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
    // Also runs after a failed save, which puts the stored values back in an existing line.
    reload();
}

} // namespace kd::exchange::terminals
