#pragma once

// The account register ("CONTA CORRENTE | Ficha de Cadastro") over AccountRegister: a new
// account when opened without a code, else that account. Saving joins a unit of work
// already open on the main connection and commits only when opened alone.

#include "treasury/bank/accountregister.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::bank {

class Tfrmcontacorrente_ficha : public QDialog
{
    Q_OBJECT

public:
    Tfrmcontacorrente_ficha(frame::Tfrmmodulo &modulo, lookups::ReportServices &services,
                            const QString &code, QWidget *owner = nullptr);

    // "F2 | Gravar": false when a check refused it (the message was shown).
    bool gravar();
    // Leaving "Banco:": zero-filled to 3 digits and looked up; "000" or a miss opens the
    // bank look-up (after "Registro não encontrado!!" on a miss).
    void leaveBank();
    const QString &savedCode() const { return m_saved; }

    QLineEdit *field(const char *name) const;

private:
    void chooseBank();

    frame::Tfrmmodulo &m_modulo;
    lookups::ReportServices &m_services;
    AccountRegister m_accounts;
    QString m_code;
    QString m_saved;
    QLineEdit *m_codigo = nullptr;
    QLineEdit *m_banco = nullptr;
    QLineEdit *m_nomeBanco = nullptr;
    QLineEdit *m_agencia = nullptr;
    QLineEdit *m_agenciaDig = nullptr;
    QLineEdit *m_nomeAgencia = nullptr;
    QLineEdit *m_conta = nullptr;
    QLineEdit *m_contaDig = nullptr;
    QLineEdit *m_titular = nullptr;
    QLineEdit *m_saldo = nullptr;
    QPushButton *m_bgravar = nullptr;
};

} // namespace kd::bank
