#pragma once

// The individual opening ("CAIXA | Abertura Individual") of the current register, with an
// optional supply of change taken from the general cash. The work is
// CashDay::openIndividual.

#include <QDialog>

class QDateEdit;
class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::cash {

class Tfrmcaixa_abertura_individual : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmcaixa_abertura_individual(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    // "F2 | Confirmar": true when the register was opened; the dialog closes in every case
    // but a failure of the unit of work, which it reports.
    bool confirmar();

    QDateEdit *edata() const { return m_edata; }
    QLineEdit *rsuprimento() const { return m_rsuprimento; }

private:
    frame::Tfrmmodulo &m_modulo;
    QDateEdit *m_edata = nullptr;
    QLineEdit *m_rsuprimento = nullptr;
};

} // namespace kd::cash
