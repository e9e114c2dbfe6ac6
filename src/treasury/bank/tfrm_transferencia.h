#pragma once

// The transfer window ("Transferencias"): money from the safe or an account to the safe or
// an account, through TransferWriter in one unit of work.

#include <QDialog>

class QDateTimeEdit;
class QLineEdit;
class QRadioButton;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::bank {

class Tfrm_transferencia : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_transferencia(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    // "F2 | Finalizar": the transfer code when written (the window then closes), else empty.
    QString finalizar();
    // A look-up button: the account chosen in Tfrmloc_contacorrente fills the side.
    void chooseAccount(bool origin);
    // What a look-up leaves: the account with that code on the side.
    void setAccount(bool origin, const QString &code);

    QRadioButton *rb_cofre_origem() const { return m_cofreOrigem; }
    QRadioButton *rb_conta_origem() const { return m_contaOrigem; }
    QRadioButton *rb_cofre_dest() const { return m_cofreDestino; }
    QRadioButton *rb_conta_dest() const { return m_contaDestino; }
    QLineEdit *edit_Valor_origem() const { return m_valor; }
    QDateTimeEdit *dt_transfe() const { return m_data; }

private:
    frame::Tfrmmodulo &m_modulo;
    QString m_originAccount;
    QString m_destinationAccount;
    QRadioButton *m_cofreOrigem = nullptr;
    QRadioButton *m_contaOrigem = nullptr;
    QRadioButton *m_cofreDestino = nullptr;
    QRadioButton *m_contaDestino = nullptr;
    QLineEdit *m_origemConta = nullptr;
    QLineEdit *m_origemNome = nullptr;
    QLineEdit *m_destinoConta = nullptr;
    QLineEdit *m_destinoNome = nullptr;
    QLineEdit *m_valor = nullptr;
    QDateTimeEdit *m_data = nullptr;
};

} // namespace kd::bank
