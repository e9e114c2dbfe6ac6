/*
 * Finds a bank account by record code or by number through one shared query. The lookups differ in
 * how they treat a missing row: the plain ones answer an empty optional, and the require ones
 * build on them and throw AccountNotFound.
 */
#include "treasury/bank/bankaccounts.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

namespace kd::bank {

namespace {

// The column name is put into the text because SQL can bind values but not names. Only the first
// row is read, so the column searched has to be unique.
std::optional<BankAccount> readAccount(db::Connection &connection, const QString &column,
                                       const QString &value)
{
    // column is one of two fixed names, never input.
    QSqlQuery q = db::exec(connection,
                           QStringLiteral("SELECT CODIGO, CONTA, CODBANCO, AGENCIA, NOME_AGENCIA, "
                                          "TITULAR, COALESCE(SALDO, 0) FROM C000041 WHERE %1 = ?")
                               .arg(column),
                           {value});
    if (!q.next())
        return std::nullopt;
    BankAccount a;
    a.code = q.value(0).toString();
    a.number = q.value(1).toString();
    a.bank = q.value(2).toString();
    a.agency = q.value(3).toString();
    a.agencyName = q.value(4).toString();
    a.holder = q.value(5).toString();
    a.saldo = q.value(6).toDouble();
    return a;
}

} // namespace

// The account is kept as it was searched for, so it holds a code or a number depending on the
// lookup that failed.
AccountNotFound::AccountNotFound(const QString &account)
    : kd::Error(QStringLiteral("Conta Corrente não encontrada no sistema! (%1)").arg(account))
    , m_account(account)
{
}

std::optional<BankAccount> accountByCode(db::Connection &connection, const QString &code)
{
    return readAccount(connection, QStringLiteral("CODIGO"), code);
}

// The text is compared as given, without trimming, while the register stores numbers trimmed.
std::optional<BankAccount> accountByNumber(db::Connection &connection, const QString &number)
{
    return readAccount(connection, QStringLiteral("CONTA"), number);
}

BankAccount requireAccountByCode(db::Connection &connection, const QString &code)
{
    std::optional<BankAccount> a = accountByCode(connection, code);
    if (!a)
        throw AccountNotFound(code);
    return *a;
}

BankAccount requireAccountByNumber(db::Connection &connection, const QString &number)
{
    std::optional<BankAccount> a = accountByNumber(connection, number);
    if (!a)
        throw AccountNotFound(number);
    return *a;
}

} // namespace kd::bank
