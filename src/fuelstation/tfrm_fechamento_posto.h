#pragma once

#include "fuelstation/shiftclosing.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::fuelstation {

// "CONFERENCIA DE BICOS| Lançamento": the nozzles of one shift from the automation's
// fuellings, with the station's totals; "F2 | Salvar" stores exactly the rows shown, once
// per date, end time and nozzle.
class Tfrm_Fechamento_posto : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_Fechamento_posto(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    // Changing the end time: the computation. Shows a database failure; false then, and
    // also while "Data:" holds no readable date (the save refuses it by its caption).
    bool dt_time_fimChange();
    // The employee look-up; its name fills "Turno:".
    void btnBLOCCLIENTEClick();
    // False when nothing was saved (the window stays open).
    bool Btn_SalvarClick();

    const QVector<NozzleShift> &shown() const { return m_rows; }

private:
    frame::Tfrmmodulo &m_modulo;
    QLineEdit *m_caixa = nullptr;
    ui::DateBox *m_data = nullptr;
    QLineEdit *m_func = nullptr;
    QTimeEdit *m_inicio = nullptr;
    QTimeEdit *m_fim = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_reais = nullptr;
    QLabel *m_litros = nullptr;
    QVector<NozzleShift> m_rows;
    // What the last computation was for; the save refuses rows of other inputs.
    bool m_computed = false;
    QDate m_computedDate;
    QTime m_computedStart, m_computedEnd;
};

} // namespace kd::fuelstation
