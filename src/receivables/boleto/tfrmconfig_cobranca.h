#pragma once

#include "platform/ui/registerwindow.h"

#include <QList>

#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::receivables::boleto {

// "CONFIGURAÇÕES | Boleto Bancário": the billing accounts (c000064) over the data module's
// qrconfig_cobrebem. New accounts are of kind "3"; a valid CNPJ is stored masked, an
// invalid one as its digits after "CNPJ Inválido!"; the integer fields are checked on save;
// an account that receivables name is never deleted. The bank account is picked in the
// account look-up (its number and check digit copied) or typed and sought with Enter, a
// number not found opening the look-up; the logo, the statement kind and the remittance and
// return-file settings are the Part's.
class Tfrmconfig_cobranca : public ui::RegisterWindow
{
    Q_OBJECT

public:
    Tfrmconfig_cobranca(ui::RegisterServices &services, frame::Tfrmmodulo &modulo,
                        QWidget *owner = nullptr);

    // Leaving "CNPJ:"; false (focus kept) for an invalid CNPJ.
    bool leaveCnpj();
    // The account search button: the look-up positions qrcontacorrente, whose row then fills
    // the account and its digit. Tests replace the look-up window.
    void lookUpAccount();
    void setAccountLookUp(std::function<void()> lookUp) { m_accountLookUp = std::move(lookUp); }
    // Enter in the account or its digit while editing.
    void enterOnAccount();

protected:
    QString codeCounter() const override { return QStringLiteral("000064"); }
    void openDataset() override;
    void newRecord() override;
    bool validate() override;
    bool mayDelete() override;
    QString userLogText(int kind) const override;
    QWidget *firstField() const override;
    void currentRecordChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showKind(int kind);
    void pickLogo();

    frame::Tfrmmodulo &m_modulo;
    QLineEdit *m_descricao = nullptr;
    QLineEdit *m_cnpj = nullptr;
    QLineEdit *m_conta = nullptr;
    QLineEdit *m_contaDig = nullptr;
    QLineEdit *m_codigoCedente = nullptr;
    QPushButton *m_buscaConta = nullptr;
    std::function<void()> m_accountLookUp;
    QRadioButton *m_kinds[3] = {};
    QRadioButton *m_statementKinds[3] = {};
    QTabWidget *m_pages = nullptr;
    // Edits of integer values, checked on save, with their captions.
    QList<QPair<QLineEdit *, QString>> m_integers;
};

} // namespace kd::receivables::boleto
