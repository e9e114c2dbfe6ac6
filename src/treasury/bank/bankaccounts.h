#pragma once

// The shop's own bank accounts (c000041) as the money writers see them. Writers of other
// subsystems find an account by its number CONTA, which the register keeps unique, or by its
// record code CODIGO.

#include "platform/error/error.h"

#include <QString>

#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::bank {

struct BankAccount
{
    QString code;       // CODIGO
    QString number;     // CONTA
    QString bank;       // CODBANCO
    QString agency;     // AGENCIA
    QString agencyName; // NOME_AGENCIA
    QString holder;     // TITULAR
    double saldo = 0.0; // SALDO; a missing one counts as 0
};

// A write refused because its account is not in c000041; the text is for the user.
class AccountNotFound : public kd::Error
{
public:
    explicit AccountNotFound(const QString &account);
    const QString &account() const { return m_account; }

private:
    QString m_account;
};

// Read on the connection, inside its open transaction when there is one. Database failures
// throw kd::db::Error.
std::optional<BankAccount> accountByCode(db::Connection &connection, const QString &code);
std::optional<BankAccount> accountByNumber(db::Connection &connection, const QString &number);

// The same, throwing AccountNotFound when missing.
BankAccount requireAccountByCode(db::Connection &connection, const QString &code);
BankAccount requireAccountByNumber(db::Connection &connection, const QString &number);

namespace detail {

// Money of the bank and safe tables keeps 2 decimals.
inline constexpr int kMoneyDecimals = 2;

// An empty column is stored as an empty text, never as null.
inline QString storedText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace detail

} // namespace kd::bank
