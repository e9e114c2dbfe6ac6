#pragma once

// The register of the shop's bank accounts (c000041): what the account form checks and
// writes. The "Saldo Inicial" typed in the form is the balance before any movement, so SALDO
// is stored as that balance plus the signed sum of the account's movements.

#include "treasury/bank/bankaccounts.h"

#include <functional>

namespace kd::db {
class Transaction;
} // namespace kd::db

namespace kd::bank {

struct AccountEntry
{
    QString code;   // empty: a new account, coded from "000041"
    QString number; // CONTA, unique
    QString numberDigit;
    QString bank; // CODBANCO, zero-filled to 3 digits
    QString agency;
    QString agencyDigit;
    QString agencyName;
    QString holder;
    double initialBalance = 0.0;
};

class AccountRegister
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    AccountRegister(db::Connection &connection, CodeSource codes);

    // The account as the form shows it, with the initial balance worked back from SALDO.
    std::optional<AccountEntry> load(const QString &code);

    // Inserts or updates the account; answers its code. An empty number, or a number that
    // another account holds, throws kd::Error with the message for the user; database
    // failures kd::db::Error.
    QString save(db::Transaction &unitOfWork, const AccountEntry &entry);

    // Deletes the account and every movement of it.
    void remove(db::Transaction &unitOfWork, const QString &code);

    // The sum of the account's movements.
    double movementsSum(const QString &code);

private:
    db::Connection &m_connection;
    CodeSource m_codes;
};

// "1" becomes "001"; an empty number "000".
QString bankNumber(const QString &typed);

} // namespace kd::bank
