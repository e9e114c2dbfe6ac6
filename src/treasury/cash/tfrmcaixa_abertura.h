#pragma once

// The general opening ("CAIXA | Abertura do Caixa Geral"): the new business date and the
// previous balance, proposed by the caller and typed over when the drawer holds another
// amount. The work is CashDay::openGeneral.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::cash {

class Tfrmcaixa_abertura : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmcaixa_abertura(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    // The date and the balance that the opening proposes (remembered for the adjustment).
    void propose(const QDate &date, double saldo);
    // "F2 | Confirmar": true when the day was opened (the dialog then closes).
    bool confirmar();

    ui::DateBox *edata() const { return m_edata; }
    QLineEdit *rsaldo() const { return m_rsaldo; }

private:
    frame::Tfrmmodulo &m_modulo;
    ui::DateBox *m_edata = nullptr;
    QLineEdit *m_rsaldo = nullptr;
    QPushButton *m_bconfirmar = nullptr;
    double m_proposed = 0.0;
};

} // namespace kd::cash
