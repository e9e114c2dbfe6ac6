#pragma once

// The movement entry ("Conta Corrente - Ficha de Lançamento") of one account: records a new
// credit or debit, or ("Alterar") changes an existing movement in place, through
// BankMovementWriter, so SALDO follows in the same unit of work.

#include "treasury/bank/bankaccounts.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::bank {

class Tfrmcontacorrente_lancamento : public QDialog
{
    Q_OBJECT

public:
    // movement empty: a new movement, its code taken now (not given back on cancel).
    Tfrmcontacorrente_lancamento(frame::Tfrmmodulo &modulo, const BankAccount &account,
                                 const QString &movement = {}, QWidget *owner = nullptr);

    // "F2 | Gravar": false when the amount is no positive number or the write failed (the
    // message was shown).
    bool gravar();

    QLineEdit *ecodigo() const { return m_codigo; }
    ui::DateBox *edata() const { return m_data; }
    QLineEdit *edocumento() const { return m_documento; }
    QComboBox *ctipo() const { return m_tipo; }
    QLineEdit *emotivo() const { return m_motivo; }
    QLineEdit *evalor() const { return m_valor; }

private:
    frame::Tfrmmodulo &m_modulo;
    BankAccount m_account;
    QString m_movement;
    QString m_newCode;
    QLineEdit *m_codigo = nullptr;
    ui::DateBox *m_data = nullptr;
    QLineEdit *m_documento = nullptr;
    QComboBox *m_tipo = nullptr;
    QLineEdit *m_motivo = nullptr;
    QLineEdit *m_valor = nullptr;
};

} // namespace kd::bank
