#pragma once

// The agreement's payment ("CONVÊNIO | Recebimento"): discount, interest and total of the
// settlement, the destination (cash or a bank account through the bank credit form) and
// the payment form. "Gravar" checks the discount policy and runs AgreementSettlement; after
// the commit it offers the printed receipt.

#include "receivables/agreementsettlement.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::report {
class Report;
} // namespace kd::report

namespace kd::receivables {

// What the agreement windows need of the frame.
struct AgreementServices
{
    std::function<bool(const QString &funcao, int nivel)> autentica;
    std::function<bool(QWidget *owner, const QString &funcao, int nivel)> autentica_caixa;
    // Where the printed receipt ("Tfrmcontasreceber_recibo") is opened.
    ui::FormRegistry *forms = nullptr;
    // With a trailing "/": the folder that holds rel/.
    QString programFolder;
    // Shows a prepared report; empty: the modal preview. Tests read the pages.
    std::function<void(report::Report &)> preview;
    std::function<QDate()> today;
};

// The agreement and the instalments the payment settles.
struct AgreementPayment
{
    QString agreementName;
    QString agreementCnpj;
    QList<AgreementReceivable> lines;
};

class Tfrmconvenio_pgto : public QDialog
{
    Q_OBJECT

public:
    Tfrmconvenio_pgto(frame::Tfrmmodulo &modulo, AgreementServices services,
                      AgreementPayment payment, QWidget *owner = nullptr);

    // Leaving the fields: the percent gives the value, the value the percent, extra days
    // clear the interest; each recomputes TOTAL.
    void leavePercent();
    void leaveDiscount();
    void leaveDays();
    void zerar();
    void chooseDestination(CreditDestination destination);

    // "Gravar": answers true when the settlement was committed (the form then closes);
    // false when a check or the bank credit form stopped it (the form stays open) or when
    // it failed (the form closes).
    bool gravar();

    // The committed settlement, for the printed receipt.
    const AgreementReceiptData &receiptData() const { return m_receipt; }
    bool settled() const { return m_settled; }

    void setStepHook(AgreementSettlement::StepHook hook) { m_hook = std::move(hook); }
    // Runs after the commit, before the print question (the caller reloads its lists).
    void setAfterSettled(std::function<void()> hook) { m_afterSettled = std::move(hook); }

    static QString discountRefusedText()
    {
        return QStringLiteral("Não é permitido dar desconto no recebimento! Favor se informar "
                              "com a gerência!");
    }

private:
    void recompute();
    bool discountAllowed();

    frame::Tfrmmodulo &m_modulo;
    AgreementServices m_services;
    AgreementPayment m_payment;
    AgreementReceiptData m_receipt;
    bool m_settled = false;
    AgreementSettlement::StepHook m_hook;
    std::function<void()> m_afterSettled;
    QDoubleSpinBox *m_liquido = nullptr;
    QDoubleSpinBox *m_percent = nullptr;
    QDoubleSpinBox *m_discount = nullptr;
    QDoubleSpinBox *m_juros = nullptr;
    QSpinBox *m_dias = nullptr;
    QDoubleSpinBox *m_total = nullptr;
    QRadioButton *m_caixa = nullptr;
    QRadioButton *m_banco = nullptr;
    QComboBox *m_forma = nullptr;
    QWidget *m_formaPanel = nullptr;
    QPushButton *m_gravar = nullptr;
};

} // namespace kd::receivables
