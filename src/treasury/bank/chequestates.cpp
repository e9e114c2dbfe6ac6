/*
 * Holds the rules of the cheque's state cycle as plain functions without stored data. States run
 * from 1 to 9 and options from 0 to 8, with option k leading to state k + 1, so the tables here
 * must keep that order. The forms ask which options to disable and which inputs apply, and
 * chequeMovements() then gives the bank entries for the chosen option.
 */
#include "treasury/bank/chequestates.h"

namespace kd::bank {

QString chequeStateText(int state)
{
    static const char *const texts[] = {"ATIVO",      "Dep.1a.vez", "Dep.2a.vez",
                                        "Descontado", "Dev.1a.vez", "Dev.2a.vez",
                                        "Repassado",  "Sustado",    "Outros"};
    // States count from 1 and the array from 0: state 4 reads entry 3, "Descontado".
    return state >= 1 && state <= kChequeStates ? QString::fromLatin1(texts[state - 1])
                                                : QString();
}

QString chequePortfolioText(int state)
{
    return state == 1 ? QStringLiteral("Ativo") : QStringLiteral("Baixado");
}

QString chequeOptionCaption(int option)
{
    static const char *const captions[] = {
        "&0 - DESFAZER - Baixa", "&1 - 1º Deposito",  "&2 - 2º Depósito",
        "&3 - Descontado",       "&4 - 1ª Devolução", "&5 - 2ª Devolução",
        "&6 - Repassado",        "&7 - Sustado",      "&8 - Outros"};
    // The captions hold characters such as º and ã, hence fromUtf8; the & marks the digit as the
    // keyboard shortcut.
    return option >= 0 && option < kChequeOptions ? QString::fromUtf8(captions[option])
                                                  : QString();
}

QList<int> disabledOptions(int state)
{
    // The cases are states, the lists options. State 5, reached by a first return, disables 1, 4
    // and 5 but leaves 2 open, so the cheque can be deposited a second time.
    switch (state) {
    case 1:
        return {0};
    case 2:
        return {1, 2, 5};
    case 3:
        return {1, 2, 4};
    case 4:
        return {3};
    case 5:
        return {1, 4, 5};
    case 6:
        return {1, 2, 3, 4, 5, 6};
    case 7:
        return {6};
    case 8:
        return {7};
    case 9:
        return {8};
    default:
        return {};
    }
}

bool optionMovesBank(int option)
{
    // Must name the same options for which chequeMovements() returns entries.
    return (option >= 1 && option <= 5) || option == 7;
}

bool optionTakesDiscount(int option)
{
    return option == 3 || option == 6 || option == 8;
}

QList<ChequeMovement> chequeMovements(int option, double valor, double desconto)
{
    switch (option) {
    case 1:
        return {{QStringLiteral("DEPOSITO EM CHEQUE"), Direction::Credit, valor}};
    case 2:
        return {{QStringLiteral("DEPOSITO EM CHEQUE 2X"), Direction::Credit, valor}};
    case 3: {
        QList<ChequeMovement> m{{QStringLiteral("DEPOSITO EM CHEQUE"), Direction::Credit, valor}};
        // The full value is credited and the discount debited separately: 1000.00 with 25.50 off
        // gives two entries that net 974.50. A zero discount adds no second entry.
        if (desconto > 0)
            m.append({QStringLiteral("DESCONTO DE CHEQUE"), Direction::Debit, desconto});
        return m;
    }
    case 4:
        return {{QStringLiteral("CHEQUE DEVOLVIDO"), Direction::Debit, valor}};
    case 5:
        return {{QStringLiteral("CHEQUE DEVOLVIDO 2a.X"), Direction::Debit, valor}};
    case 7:
        return {{QStringLiteral("CHEQUE SUSTADO"), Direction::Debit, valor}};
    default:
        return {};
    }
}

} // namespace kd::bank
