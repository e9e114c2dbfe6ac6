/*
 * Lets the user pick one of the accounts handed in by the caller and passes it back as text
 * through the module's shared loc_retorno fields. The constructor empties those fields and fills
 * the grid in the order of m_accounts; choose() uses the grid row as the index into that list,
 * then accepts the dialog.
 */
#include "treasury/bank/tfrmcheque_conta.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::bank {

Tfrmcheque_conta::Tfrmcheque_conta(frame::Tfrmmodulo &modulo,
                                   const QList<CustomerAccount> &accounts, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_accounts(accounts)
{
    setObjectName(QStringLiteral("Tfrmcheque_conta"));
    setWindowTitle(QStringLiteral("CHEQUE | Conta Corrente do Cliente"));
    // Emptied before the dialog shows, so values left by an earlier look-up cannot be mistaken for
    // a choice made here.
    for (QString *r :
         {&modulo.loc_retorno1, &modulo.loc_retorno2, &modulo.loc_retorno3, &modulo.loc_retorno4})
        r->clear();
    auto *layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(int(accounts.size()), 5, this);
    m_grid->setObjectName(QStringLiteral("DBGRID1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("CONTA"), QStringLiteral("BANCO"),
                                       QStringLiteral("BANCO"), QStringLiteral("AGENCIA"),
                                       QStringLiteral("ABERTURA")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < accounts.size(); ++row) {
        const CustomerAccount &a = accounts[row];
        // The account carries just the bank's number; the name is queried for each row, and a
        // number without a record leaves the cell blank.
        const QString bankName = db::scalar(modulo.Conexao,
                                            QStringLiteral("SELECT BANCO FROM C000013 "
                                                           "WHERE NUMERO = ?"),
                                            {a.bank})
                                     .toString();
        // Same order as the headers, where the first BANCO is the number and the second the name.
        const QStringList cells = {a.account, a.bank, bankName, a.agency,
                                   a.accountDate.toString(QStringLiteral("dd/MM/yyyy"))};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    layout->addWidget(m_grid);
    // On some platforms a double click also activates the cell, so choose() may run twice; the
    // second run stores the same values.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row) { choose(row); });
    connect(m_grid, &QTableWidget::cellActivated, this, [this](int row) { choose(row); });
}

void Tfrmcheque_conta::choose(int row)
{
    // A row outside the list is ignored and the dialog stays open.
    if (row < 0 || row >= m_accounts.size())
        return;
    const CustomerAccount &a = m_accounts[row];
    m_modulo.loc_retorno1 = a.account;
    m_modulo.loc_retorno2 = a.bank;
    m_modulo.loc_retorno3 = a.agency;
    m_modulo.loc_retorno4 = a.accountDate.toString(QStringLiteral("dd/MM/yyyy"));
    accept();
}

} // namespace kd::bank
