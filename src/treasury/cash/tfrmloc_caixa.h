#pragma once

// The register look-up ("Localizar Operador de Caixa"): a double click hands the register
// back in loc_retorno1 (code) and loc_retorno2 (its operator, or its description when it
// has none); closing otherwise leaves both as they were.

#include <QDialog>

#include <memory>

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DataGrid;
} // namespace kd::ui

namespace kd::cash {

class Tfrmloc_caixa : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmloc_caixa(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);
    ~Tfrmloc_caixa() override;

    // The show: every register in code order.
    void prepare();
    // The double click: the current row goes back and the window closes.
    void choose();

    ui::DataGrid *grid() const { return m_grid; }
    db::Dataset &query() const { return *m_query; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
    std::unique_ptr<db::Dataset> m_query;
    ui::DataGrid *m_grid = nullptr;
    bool m_prepared = false;
};

} // namespace kd::cash
