#pragma once

// The cash-register register ("CAIXA | Operadores", "Cadastro de Caixas") over the data
// module's qrcaixa_operador: description, operator (an employee) and the password, typed
// twice and stored hashed. The rules are CashRegisters'.

#include "platform/ui/registerwindow.h"
#include "treasury/cash/cashregisters.h"

class QLabel;
class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::cash {

class TfrmCaixa_operador : public ui::RegisterWindow
{
    Q_OBJECT

public:
    TfrmCaixa_operador(frame::Tfrmmodulo &modulo, ui::RegisterServices &services,
                       RegisterPasswords passwords, QWidget *owner = nullptr);

    // The employee look-up of the operator field.
    void localizarOperador();
    // Leaving the operator's code: zero-filled and looked up; empty is no operator.
    void leaveOperator();

protected:
    QString codeCounter() const override { return QStringLiteral("000045"); }
    // A cancelled inclusion keeps its code.
    bool givesCodeBack() const override { return false; }
    void openDataset() override;
    void newRecord() override;
    bool validate() override;
    bool saveRecord() override;
    QString userLogText(int kind) const override;
    QString deleteAuthorisationText() const override { return QStringLiteral("Excluir Operador"); }
    bool mayDelete() override;
    QWidget *firstField() const override;
    void modeChanged(Mode mode) override;
    void currentRecordChanged() override;

private:
    void showOperator();

    frame::Tfrmmodulo &m_modulo;
    CashRegisters m_registers;
    QLineEdit *m_descricao = nullptr;
    QLineEdit *m_operador = nullptr;
    QLabel *m_nome = nullptr;
    QLineEdit *m_senha = nullptr;
    QLineEdit *m_senha2 = nullptr;
};

} // namespace kd::cash
