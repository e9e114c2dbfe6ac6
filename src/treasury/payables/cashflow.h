#pragma once

// The expected money flow of a period ("Fluxo de Caixa"): what was received and paid in it,
// what falls due in it, what was overdue at its start, the cash movements and cheques of the
// period and the bank balances at its start, as dated lines with signed values.

#include "platform/report/rowset.h"

#include <QDate>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::payables {

// The window's "Opções"; the received, paid, receivable and payable lines are always in.
struct CashFlowOptions
{
    bool overdueReceivables = true; // "Incluir contas a receber vencidas"
    bool overduePayables = true;    // "Incluir contas a pagar vencidas"
    bool cheques = true;            // "Incluir cheques a receber"
    bool overdueCheques = true;     // "Incluir cheques a receber vencidos"
    bool bankBalances = true;       // "Incluir saldo de conta corrente"
    bool cashBalance = true;        // "Incluir Saldo do Caixa"
};

// The kinds of line, as the TIPO column holds them.
enum CashFlowLine {
    OverdueReceivables = 0,
    OverduePayables = 1,
    OverdueCheques = 2,
    CashBalance = 3,
    BankBalance = 4,
    Receivables = 5,
    Cheques = 6,
    Payables = 7,
    Received = 8,
    Paid = 9,
};

// Columns TIPO, DATA, HISTORICO, COMPLEMENTO and VALOR, ordered by date, kind, complement. One
// statement, so every line comes from one view of the data. Throws kd::db::Error.
report::RowSet cashFlowLines(db::Connection &connection, const QDate &start, const QDate &end,
                             const CashFlowOptions &options);

} // namespace kd::payables
