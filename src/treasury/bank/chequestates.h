#pragma once

// The states of a cheque (c000040.SITUACAO) and the options of the state change that lead
// between them, as data: option k leads to state k + 1.

#include "treasury/bank/bankmovementwriter.h"

#include <QList>
#include <QString>

namespace kd::bank {

inline constexpr int kChequeStates = 9;
inline constexpr int kChequeOptions = 9;

// "ATIVO", "Dep.1a.vez" ... of the reports; empty outside 1..9.
QString chequeStateText(int state);
// "Ativo" for state 1, "Baixado" for the others, as the portfolio shows them.
QString chequePortfolioText(int state);
// "&0 - DESFAZER - Baixa" ... "&8 - Outros".
QString chequeOptionCaption(int option);
// The options the state change offers disabled while the cheque is in state.
QList<int> disabledOptions(int state);
inline int stateOfOption(int option)
{
    return option + 1;
}
// Options whose state change offers a bank movement and shows the account (1-5, 7).
bool optionMovesBank(int option);
// Options that take a discount (3, 6, 8).
bool optionTakesDiscount(int option);

// The bank movement(s) of a state change to the own account: history, direction, amount.
struct ChequeMovement
{
    QString history;
    Direction direction = Direction::Credit;
    double amount = 0.0;
};
QList<ChequeMovement> chequeMovements(int option, double valor, double desconto);

} // namespace kd::bank
