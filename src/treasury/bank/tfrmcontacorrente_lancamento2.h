#pragma once

// The confirmation of a bank movement that another action prepared (the cheque state
// changes): the user may adjust date, document, kind ("D"/"C"), history, amount and chart
// account, then "Gravar" records it through BankMovementWriter (SALDO follows) or "Cancelar"
// drops it. Opened inside a caller's unit of work it joins it and commits nothing of its
// own; opened alone it commits its movement.

#include "treasury/bank/bankmovementwriter.h"

#include <QDialog>

class QLineEdit;

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::bank {

class Tfrmcontacorrente_lancamento2 : public QDialog
{
    Q_OBJECT

public:
    // services may be null: the chart look-up is then not offered.
    Tfrmcontacorrente_lancamento2(frame::Tfrmmodulo &modulo, const BankMovement &movement,
                                  lookups::ReportServices *services, QWidget *owner = nullptr);

    // "Gravar": false when a field is refused or the write failed (the message was shown;
    // inside a caller's unit of work the failure dooms it).
    bool gravar();
    // Leaving "Tipo:": only "D" or "C".
    bool leaveTipo();
    // Leaving "Plano de Contas:": zero-filled, looked up, else the chart look-up.
    void leavePlano();

    bool confirmed() const { return !m_written.code.isEmpty(); }
    const WrittenBankMovement &written() const { return m_written; }

    QLineEdit *edit(const char *name) const;

private:
    frame::Tfrmmodulo &m_modulo;
    BankMovement m_movement;
    lookups::ReportServices *m_services;
    WrittenBankMovement m_written;
    QLineEdit *m_tipo = nullptr;
    QLineEdit *m_plano = nullptr;
    QLineEdit *m_nomePlano = nullptr;
    ui::DateBox *m_data = nullptr;
};

} // namespace kd::bank
