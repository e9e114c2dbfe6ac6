/*
 * Applies the rules for saving and deleting rows of c000045. The checks only return texts or
 * values for the caller to act on; remove is the one method that writes, and it does not repeat
 * the checks.
 */
#include "treasury/cash/cashregisters.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "treasury/cash/currentregister.h"

namespace kd::cash {

CashRegisters::CashRegisters(db::Connection &connection, RegisterPasswords passwords)
    : m_connection(connection)
    , m_passwords(std::move(passwords))
{
}

RegisterCheck CashRegisters::checkPassword(const QString &password, const QString &confirmation)
{
    if (password != confirmation)
        return {mismatchText(), QStringLiteral("esenha2")};
    return {};
}

QString CashRegisters::passwordToStore(const QString &stored, const QString &typed) const
{
    // An untouched password field therefore never overwrites the stored value with the hash of an
    // empty text.
    return typed.isEmpty() ? stored : m_passwords.hash(typed);
}

QDate CashRegisters::newRegisterDate()
{
    const RegisterRow general = readRegister(m_connection, kGeneralCash);
    // Today's date stands in when the general cash has no row or no valid date.
    return general.found && general.date.isValid() ? general.date : QDate::currentDate();
}

QString CashRegisters::deletionRefusal(const QString &code)
{
    if (code == kGeneralCash)
        return generalCashText();
    // A movement can name the register in either column, since the movement writer lets CODCAIXA
    // and CODOPERADOR differ.
    const QVariant movements = db::scalar(
        m_connection,
        QStringLiteral("SELECT COUNT(*) FROM C000044 WHERE CODOPERADOR = ? OR CODCAIXA = ?"),
        {code, code});
    if (movements.toInt() > 0)
        return hasMovementsText();
    return {};
}

// Call deletionRefusal first: this deletes whatever code it is given. The transaction argument is
// not used, so the connection itself is asked whether one is open, and the commit is left to the
// caller.
void CashRegisters::remove(db::Transaction &, const QString &code)
{
    if (!m_connection.inTransaction())
        throw db::Error(QStringLiteral("A deletion needs an open unit of work"));
    db::exec(m_connection, QStringLiteral("DELETE FROM C000045 WHERE CODIGO = ?"), {code});
}

} // namespace kd::cash
