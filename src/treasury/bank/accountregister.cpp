/*
 * Loads, saves and deletes bank accounts, converting between the balance a form shows and the one
 * the table keeps. SALDO is the initial balance plus the account's movements, so load subtracts
 * their sum and save adds it back. The statements run on the connection given to the constructor,
 * while save and remove take a transaction from the caller and leave commit or rollback to it.
 */
#include "treasury/bank/accountregister.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "treasury/bank/bankaccounts.h"

namespace kd::bank {

// Only shorter text is padded: "33" becomes "033", while "1234" stays whole, because
// rightJustified does not cut unless told to.
QString bankNumber(const QString &typed)
{
    return typed.trimmed().rightJustified(3, QLatin1Char('0'));
}

AccountRegister::AccountRegister(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

// COALESCE turns the null that SQL gives for an account without movements into 0, and the rounding
// drops the residue of adding doubles.
double AccountRegister::movementsSum(const QString &code)
{
    return text::Arredondar(
        2, db::scalar(m_connection,
                      QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM C000042 "
                                     "WHERE CODCONTACORRENTE = ?"),
                      {code})
               .toDouble());
}

std::optional<AccountEntry> AccountRegister::load(const QString &code)
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("SELECT CONTA, CONTADIG, CODBANCO, AGENCIA, AGENCIADIG, "
                                          "NOME_AGENCIA, TITULAR, COALESCE(SALDO, 0) FROM C000041 "
                                          "WHERE CODIGO = ?"),
                           {code});
    if (!q.next())
        return std::nullopt;
    AccountEntry e;
    e.code = code;
    e.number = q.value(0).toString();
    e.numberDigit = q.value(1).toString();
    e.bank = q.value(2).toString();
    e.agency = q.value(3).toString();
    e.agencyDigit = q.value(4).toString();
    e.agencyName = q.value(5).toString();
    e.holder = q.value(6).toString();
    // With a SALDO of 130 and movements of 50 and -20, the form gets 130 - 30 = 100. Saving that
    // entry unchanged adds the 30 again and gives 130.
    e.initialBalance = text::Arredondar(2, q.value(7).toDouble() - movementsSum(code));
    return e;
}

QString AccountRegister::save(db::Transaction &, const AccountEntry &entry)
{
    const QString number = entry.number.trimmed();
    if (number.isEmpty())
        throw kd::Error(QStringLiteral("Favor informar o número da conta!"));
    // The entry's own row is left out, so an account can keep its number. A null code goes in as
    // empty text, since CODIGO <> NULL is never true in SQL and would hide a duplicate.
    const QVariant other = db::scalar(m_connection,
                                      QStringLiteral("SELECT CODIGO FROM C000041 WHERE CONTA = ? "
                                                     "AND CODIGO <> ?"),
                                      {number, detail::storedText(entry.code)});
    if (other.isValid())
        throw kd::Error(
            QStringLiteral("Esta conta já está cadastrada! Código: %1").arg(other.toString()));

    // A new code is drawn only after both checks have passed, so a refused entry uses none up.
    const QString code = entry.code.isEmpty() ? m_codes(QStringLiteral("000041")) : entry.code;
    const double initial = text::Arredondar(2, entry.initialBalance);
    // Both statements below bind this list, so its order must fit the two of them: the code comes
    // last, as the INSERT's final column and as the UPDATE's WHERE value.
    const QVariantList values = {number,
                                 detail::storedText(entry.numberDigit),
                                 bankNumber(entry.bank),
                                 detail::storedText(entry.agency),
                                 detail::storedText(entry.agencyDigit),
                                 detail::storedText(entry.agencyName),
                                 detail::storedText(entry.holder),
                                 initial,
                                 code};
    if (entry.code.isEmpty()) {
        db::exec(m_connection,
                 QStringLiteral("INSERT INTO C000041 (CONTA, CONTADIG, CODBANCO, AGENCIA, "
                                "AGENCIADIG, NOME_AGENCIA, TITULAR, SALDO, CODIGO) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 values);
    } else {
        // The movements are summed in the same statement, so one recorded meanwhile by
        // another workstation is not lost from the balance.
        QSqlQuery q = db::exec(
            m_connection,
            QStringLiteral(
                "UPDATE C000041 SET CONTA = ?, CONTADIG = ?, CODBANCO = ?, AGENCIA = ?, "
                "AGENCIADIG = ?, NOME_AGENCIA = ?, TITULAR = ?, SALDO = ? + "
                "(SELECT COALESCE(SUM(M.VALOR), 0) FROM C000042 M "
                "WHERE M.CODCONTACORRENTE = C000041.CODIGO) WHERE CODIGO = ?"),
            values);
        // No row matches when the account was deleted after the form loaded it; the throw keeps
        // such a save from passing as done.
        if (q.numRowsAffected() != 1)
            throw AccountNotFound(entry.code);
    }
    return code;
}

// Movements go before the account they belong to. Row counts are not checked, so an unknown code
// raises no error of its own.
void AccountRegister::remove(db::Transaction &, const QString &code)
{
    db::exec(m_connection, QStringLiteral("DELETE FROM C000042 WHERE CODCONTACORRENTE = ?"),
             {code});
    db::exec(m_connection, QStringLiteral("DELETE FROM C000041 WHERE CODIGO = ?"), {code});
}

} // namespace kd::bank
