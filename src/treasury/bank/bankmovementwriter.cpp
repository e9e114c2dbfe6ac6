/*
 * Inserts, changes and deletes bank movements and shifts the account's SALDO by the same signed
 * amount. Each operation writes the movement row before it calls moveBalance. Both steps share one
 * connection and the caller's transaction, so after a throw halfway the row already written is
 * undone only when the caller rolls back.
 */
#include "treasury/bank/bankmovementwriter.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "treasury/bank/bankaccounts.h"

namespace kd::bank {

namespace {

// Written as a negation so that NaN, which fails the comparison, is refused along with zero and
// negative amounts.
void checkAmount(const BankMovement &movement)
{
    if (!(movement.amount > 0))
        throw kd::Error(QStringLiteral("O valor do lançamento deve ser maior que zero!"));
}

} // namespace

// The lambda holds modulo by reference, so the module has to outlive the writer.
BankMovementWriter::BankMovementWriter(frame::Tfrmmodulo &modulo)
    : BankMovementWriter(modulo.Conexao,
                         [&modulo](const QString &counter) { return modulo.codifica(counter); })
{
}

BankMovementWriter::BankMovementWriter(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

// An amount of 12.5 gives 12.50 for a credit and -12.50 for a debit.
double BankMovementWriter::signedValue(const BankMovement &movement)
{
    const double amount = text::Arredondar(detail::kMoneyDecimals, movement.amount);
    return movement.direction == Direction::Debit ? -amount : amount;
}

// The database does the addition, so a balance read earlier cannot overwrite a newer one. COALESCE
// is needed because null plus a number stays null.
void BankMovementWriter::moveBalance(const QString &account, double delta)
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("UPDATE C000041 SET SALDO = COALESCE(SALDO, 0) + ? "
                                          "WHERE CODIGO = ?"),
                           {delta, account});
    if (q.numRowsAffected() != 1)
        throw AccountNotFound(account);
}

WrittenBankMovement BankMovementWriter::write(db::Transaction &, const BankMovement &movement)
{
    checkAmount(movement);
    // Checked before a code is drawn and a row inserted, so a missing account costs neither.
    requireAccountByCode(m_connection, movement.account);
    WrittenBankMovement row;
    row.account = movement.account;
    row.valor = signedValue(movement);
    row.code = m_codes(QStringLiteral("000042")) + movement.codeSuffix;
    db::exec(m_connection,
             QStringLiteral("INSERT INTO C000042 (CODIGO, CODCONTACORRENTE, DATA, HISTORICO, "
                            "CODCONTA, VALOR, TIPO, DOCUMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {row.code, row.account, movement.date,
              detail::storedText(movement.history.left(kHistoryLength)),
              detail::storedText(movement.chartAccount.left(kChartLength)), row.valor,
              movement.direction == Direction::Debit ? QStringLiteral("D") : QStringLiteral("C"),
              detail::storedText(movement.document.left(kDocumentLength))});
    moveBalance(row.account, row.valor);
    return row;
}

std::pair<QString, double> BankMovementWriter::storedMovement(const QString &code)
{
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("SELECT CODCONTACORRENTE, COALESCE(VALOR, 0) FROM C000042 "
                       "WHERE CODIGO = ?"),
        {code});
    if (!q.next())
        throw kd::Error(QStringLiteral("Lançamento não encontrado! (%1)").arg(code));
    return {q.value(0).toString(), q.value(1).toDouble()};
}

void BankMovementWriter::remove(db::Transaction &, const QString &code)
{
    // Read before the delete, which takes away the account and value needed to undo the movement.
    // A debit stored as -30 later puts 30 back.
    const auto [account, valor] = storedMovement(code);
    db::exec(m_connection, QStringLiteral("DELETE FROM C000042 WHERE CODIGO = ?"), {code});
    // A movement of an account deleted meanwhile has no balance to follow.
    if (accountByCode(m_connection, account))
        moveBalance(account, -valor);
}

WrittenBankMovement BankMovementWriter::change(db::Transaction &, const QString &code,
                                               const BankMovement &movement)
{
    checkAmount(movement);
    // The old account and value must be read before the UPDATE overwrites them.
    const auto [oldAccount, oldValor] = storedMovement(code);
    requireAccountByCode(m_connection, movement.account);

    WrittenBankMovement row;
    row.code = code;
    row.account = movement.account;
    row.valor = signedValue(movement);
    db::exec(m_connection,
             QStringLiteral("UPDATE C000042 SET CODCONTACORRENTE = ?, DATA = ?, HISTORICO = ?, "
                            "CODCONTA = ?, VALOR = ?, TIPO = ?, DOCUMENTO = ? WHERE CODIGO = ?"),
             {row.account, movement.date,
              detail::storedText(movement.history.left(kHistoryLength)),
              detail::storedText(movement.chartAccount.left(kChartLength)), row.valor,
              movement.direction == Direction::Debit ? QStringLiteral("D") : QStringLiteral("C"),
              detail::storedText(movement.document.left(kDocumentLength)), code});
    // On one account, going from -30 to 20 moves SALDO by 50 in a single update. Across two
    // accounts, the old one gets 30 back and the new one gains 20.
    if (oldAccount == row.account) {
        // The difference of two doubles can carry a residue, so it is rounded before the test for
        // zero. A change of text or date alone then leaves the account row untouched.
        const double delta = text::Arredondar(detail::kMoneyDecimals, row.valor - oldValor);
        if (delta != 0)
            moveBalance(row.account, delta);
    } else {
        // The old account may be gone, and then its share is skipped; the new one was checked
        // above.
        if (accountByCode(m_connection, oldAccount))
            moveBalance(oldAccount, -oldValor);
        moveBalance(row.account, row.valor);
    }
    return row;
}

} // namespace kd::bank
