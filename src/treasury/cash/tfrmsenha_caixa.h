#pragma once

// The cash-register log-in window ("Sistema Lumbra"): the register code and its password.
// The checks are CashRegisterLogin's; the window asks and tells.

#include "treasury/cash/cashregisterlogin.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::cash {

class Tfrmsenha_caixa : public QDialog
{
    Q_OBJECT

public:
    Tfrmsenha_caixa(frame::Tfrmmodulo &modulo, RegisterPasswords passwords,
                    QWidget *owner = nullptr);

    // autentica_caixa: the window for one log-in, its function line "nivel - funcao", shown
    // modally; true when a register was accepted (qrcaixa_operador stands on it).
    static bool autentica_caixa(frame::Tfrmmodulo &modulo, QWidget *owner, const QString &funcao,
                                int nivel);

    void setFuncao(const QString &line);
    // Leaving "CAIXA:": zero-fill, look up, ask or tell; false when the code was refused.
    bool leaveCode();
    // "ENTRAR" and "CANCELAR". "ENTRAR" on the general cash of a fresh install, which has no
    // password yet, asks for its new password twice and stores it; an empty one is refused.
    void entrar();
    void cancelar();

    bool senhaOk() const { return m_senhaOk; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    bool firstPassword();

    CashRegisterLogin m_login;
    QLabel *m_lfuncao = nullptr;
    QLineEdit *m_caixa = nullptr;
    QLineEdit *m_senha = nullptr;
    QPushButton *m_entrar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QString m_checked; // the code text last checked
    bool m_senhaOk = false;
    bool m_started = false;
    bool m_closing = false;
};

} // namespace kd::cash
