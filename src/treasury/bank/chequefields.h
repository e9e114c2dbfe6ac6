#pragma once

// The fields of a cheque ("Ficha de Cadastro") shared by the entry form and the capture
// form, with their rules: dates typed in the date box and checked on leaving, the bank zero-filled and looked up, the
// customer looked up with the accounts of the customer's earlier cheques offered, the holder
// filled with the customer's name.

#include "treasury/bank/chequeportfolio.h"

#include <QWidget>

class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::bank {

class ChequeFields : public QWidget
{
    Q_OBJECT

public:
    ChequeFields(frame::Tfrmmodulo &modulo, QWidget *parent = nullptr);

    void load(const Cheque &cheque, bool inserting);
    // Before a save: a date that is no date is refused by its caption and takes the focus.
    bool datesRead();
    // The typed values over the loaded cheque, once datesRead() took them.
    Cheque read() const;

    // Rules run when a field is left (tests call them directly).
    bool leaveDate(QLineEdit *edit);
    void leaveBank();
    void leaveCustomer();
    // The customer's earlier accounts offered in Tfrmcheque_conta; a choice fills them in.
    void offerAccounts();

    QLineEdit *edit(const char *name) const;
    void focusField(const QString &column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
    Cheque m_cheque;
    bool m_inserting = false;
    bool m_leaving = false; // a date's leaving is being checked
};

} // namespace kd::bank
