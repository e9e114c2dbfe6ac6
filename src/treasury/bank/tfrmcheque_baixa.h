#pragma once

// The state change of a cheque ("CHEQUE | Baixa"): one of the nine options of the state
// table (those the cheque's state disallows are disabled), its date, destination, notes,
// own account and discount. "Gravar" offers the bank movement(s) of the option through the
// confirmation form and writes them with the cheque's new state in one unit of work.

#include "treasury/bank/bankmovementwriter.h"
#include "treasury/bank/chequeportfolio.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLineEdit;
class QRadioButton;
class QWidget;

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::bank {

class Tfrmcheque_baixa : public QDialog
{
    Q_OBJECT

public:
    // Answers whether the movement was recorded (inside the open unit of work).
    using Confirmation = std::function<bool(const BankMovement &)>;

    Tfrmcheque_baixa(frame::Tfrmmodulo &modulo, lookups::ReportServices *services,
                     const QString &cheque, QWidget *owner = nullptr);

    // Choosing an option: which groups show.
    void choose(int option);
    // Leaving the account number: found shows the bank, else the account look-up.
    void leaveAccount();
    void leaveDiscount();
    // "F2 | Gravar": false when nothing was written (the message was shown).
    bool gravar();

    // By default the confirmation form Tfrmcontacorrente_lancamento2, shown modally.
    void setConfirmation(Confirmation confirmation) { m_confirm = std::move(confirmation); }

    QRadioButton *option(int n) const { return m_options.value(n); }
    ui::DateBox *DATA_BAIXA() const { return m_data; }
    QLineEdit *edit(const char *name) const;
    QWidget *pconta() const { return m_pconta; }
    QWidget *pdesconto() const { return m_pdesconto; }

private:
    bool recordMovements(const Cheque &cheque, int chosen);

    frame::Tfrmmodulo &m_modulo;
    lookups::ReportServices *m_services;
    ChequePortfolio m_portfolio;
    Cheque m_cheque;
    QString m_ownAccount;
    int m_option = -1;
    Confirmation m_confirm;
    QList<QRadioButton *> m_options;
    ui::DateBox *m_data = nullptr;
    QWidget *m_pdata = nullptr;
    QWidget *m_pconta = nullptr;
    QWidget *m_pdesconto = nullptr;
};

} // namespace kd::bank
