#pragma once

#include "exchange/terminals/terminaltable.h"

#include <QTableWidget>

#include <functional>

namespace kd::exchange::terminals {

// The editable grid of the terminal table: one line per checkout and an empty last line for a
// new one; every edit is saved and committed at once. "ATUALIZAR?" is a check box ("SIM" or
// "NAO"). With a situation function the first column ("CON.") shows its value as an image
// (the value itself under Qt::UserRole).
class TerminalGrid : public QTableWidget
{
    Q_OBJECT

public:
    enum class Column { Situacao, Cx, Hostname, Caminho, Atualizar, Descricao };
    struct ShownColumn
    {
        Column column;
        QString title;
    };

    TerminalGrid(TerminalTable table, QList<ShownColumn> columns,
                 std::function<int(const TerminalRow &)> situacao, QWidget *parent = nullptr);

    void reload();
    const QList<TerminalRow> &terminals() const { return m_rows; }
    int columnOf(Column column) const;
    // The new line holds what was typed but cannot be saved without its DESCRIÇÃO.
    bool hasUnsavedLine() const;
    static QString missingText();

private:
    void cellEdited(int row, int column);
    void showPending();

    TerminalTable m_table;
    QList<ShownColumn> m_columns;
    std::function<int(const TerminalRow &)> m_situacao;
    QList<TerminalRow> m_rows;
    TerminalRow m_pending; // the new line as typed, before it has its name
    bool m_loading = false;
};

} // namespace kd::exchange::terminals
