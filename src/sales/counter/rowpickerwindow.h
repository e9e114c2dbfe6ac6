#pragma once

// The shape the grid and serial pickers of a sale share: a read-only grid of rows, Enter
// (and for serials a double-click) chooses the current row, Esc in the grid closes with no
// choice, and the "ESC | Cancelar" button closes leaving the choice as it was (none). No
// title-bar buttons: the window closes only through its own keys.

#include <QDialog>
#include <QList>
#include <QVariantMap>

#include <optional>

class QTableWidget;

namespace kd::sales {

class RowPickerWindow : public QDialog
{
    Q_OBJECT

public:
    struct Column
    {
        QString title;
        QString field;
    };

    // The chosen row's index, none when nothing was chosen.
    std::optional<int> chosen() const { return m_chosen; }
    QTableWidget *grid() const { return m_grid; }

    // Moves the grid's cursor (the caller's dataset "stays on the row the cursor was moved to").
    void setCurrentRow(int row);
    void choose();
    void cancelInGrid();

protected:
    RowPickerWindow(const QString &objectName, const QString &caption,
                    const QList<Column> &columns, const QList<QVariantMap> &rows,
                    bool doubleClickChooses, QWidget *owner);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QTableWidget *m_grid = nullptr;
    std::optional<int> m_chosen;
};

} // namespace kd::sales
