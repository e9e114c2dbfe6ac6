#pragma once

// "FUNCIONÁRIO | Localizar...": the salesman picker of the sale start over its qrfunci (the
// active salesmen). Typing locates the first name that begins with the text; Down goes to
// the grid; Enter or a double-click takes the salesman under the cursor, Esc closes with no
// choice.

#include <QDialog>

#include <optional>

class QLineEdit;

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::ui {
class DataGrid;
} // namespace kd::ui

namespace kd::sales {

class Tfrmloc_funci_venda : public QDialog
{
    Q_OBJECT

public:
    Tfrmloc_funci_venda(db::Dataset &qrfunci, QWidget *owner = nullptr);

    QLineEdit *localizar() const { return m_localizar; }
    ui::DataGrid *grid() const { return m_grid; }
    // True when a salesman was taken: qrfunci then stands on him.
    bool chosen() const { return m_chosen; }

    void choose();
    void locate(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    db::Dataset &m_qrfunci;
    QLineEdit *m_localizar = nullptr;
    ui::DataGrid *m_grid = nullptr;
    bool m_chosen = false;
};

} // namespace kd::sales
