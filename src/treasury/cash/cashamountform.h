#pragma once

// The shape of the supply and bleed forms: the current register in "Caixa:" (Edit1), one
// amount, "F2 | Gravar" and "ESC | Cancelar". Gravar writes through CashDay and the form
// closes in every case, also after a refusal.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::cash {

class CashAmountForm : public QDialog
{
    Q_OBJECT

public:
    QLineEdit *edit1() const { return m_edit1; }
    QLineEdit *amount() const { return m_amount; }

    // "F2 | Gravar": true when the movement was written.
    bool gravar();

protected:
    CashAmountForm(frame::Tfrmmodulo &modulo, const QString &title, const QString &caption,
                   bool supply, QWidget *owner);

private:
    frame::Tfrmmodulo &m_modulo;
    bool m_supply;
    QLineEdit *m_edit1 = nullptr;
    QLineEdit *m_amount = nullptr;
    QPushButton *m_bgravar = nullptr;
};

} // namespace kd::cash
