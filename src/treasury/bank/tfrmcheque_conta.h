#pragma once

// The customer-account picker ("CHEQUE | Conta Corrente do Cliente"): the accounts of the
// customer's earlier cheques; a choice goes back in loc_retorno1 to loc_retorno4 (CONTA,
// CODBANCO, AGENCIA, DATA_CONTA), Esc leaves them empty.

#include "treasury/bank/chequeportfolio.h"

#include <QDialog>

class QTableWidget;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::bank {

class Tfrmcheque_conta : public QDialog
{
    Q_OBJECT

public:
    Tfrmcheque_conta(frame::Tfrmmodulo &modulo, const QList<CustomerAccount> &accounts,
                     QWidget *owner = nullptr);

    void choose(int row);
    QTableWidget *grid() const { return m_grid; }

private:
    frame::Tfrmmodulo &m_modulo;
    QList<CustomerAccount> m_accounts;
    QTableWidget *m_grid = nullptr;
};

} // namespace kd::bank
