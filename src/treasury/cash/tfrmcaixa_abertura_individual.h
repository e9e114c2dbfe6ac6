#pragma once

// The individual opening ("CAIXA | Abertura Individual") of the current register, with an
// optional supply of change taken from the general cash. The work is
// CashDay::openIndividual.

#include <QDialog>

class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::cash {

class Tfrmcaixa_abertura_individual : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmcaixa_abertura_individual(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    // "F2 | Confirmar": true when the register was opened; the dialog closes in every case
    // but a failure of the unit of work, which it reports.
    bool confirmar();

    ui::DateBox *edata() const { return m_edata; }
    QLineEdit *rsuprimento() const { return m_rsuprimento; }

private:
    frame::Tfrmmodulo &m_modulo;
    ui::DateBox *m_edata = nullptr;
    QLineEdit *m_rsuprimento = nullptr;
};

} // namespace kd::cash
