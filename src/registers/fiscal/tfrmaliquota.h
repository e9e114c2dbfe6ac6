#pragma once

#include <QColor>
#include <QDialog>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DataGrid;
class RegisterServices;
} // namespace kd::ui

namespace kd::fiscal {

// The ICMS rate codes ("Alíquotas"): the data module's qraliquota (c000023) in an editable
// grid, the column of the issuer's state painted; "Excluir" (F4) after a new log-in, and
// "Fechar" (Esc), which posts the row being typed.
class TfrmAliquota : public QDialog
{
    Q_OBJECT

public:
    TfrmAliquota(ui::RegisterServices &services, frame::Tfrmmodulo &modulo,
                 QWidget *owner = nullptr);

    static QColor highlightColor() { return QColor(254, 228, 129); }

    ui::DataGrid *grid() const { return m_grid; }
    // The grid column painted for the issuer's state; -1 when none.
    int highlightedColumn() const { return m_highlighted; }

    // The show: opens the rates and the issuer, paints the state's column.
    void prepare();
    void excluir();
    void fechar();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    ui::RegisterServices &m_services;
    frame::Tfrmmodulo &m_modulo;
    ui::DataGrid *m_grid = nullptr;
    int m_highlighted = -1;
    bool m_prepared = false;
};

} // namespace kd::fiscal
