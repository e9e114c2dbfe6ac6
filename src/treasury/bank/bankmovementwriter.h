#pragma once

// The one writer of bank movements (c000042) for every subsystem. SALDO of the account is
// always its initial balance plus the signed sum of its movements: each write, delete or
// change moves it by the signed difference ("saldo = saldo + :delta" on the account's
// CODIGO) on the caller's open unit of work, so the row and the balance commit or roll back
// together.

#include <QDateTime>
#include <QString>

#include <functional>
#include <utility>

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::bank {

enum class Direction { Credit, Debit }; // TIPO "C" / "D"

struct BankMovement
{
    QString account; // c000041.CODIGO
    QDateTime date;  // DATA
    Direction direction = Direction::Credit;
    double amount = 0.0;  // positive; stored negated for a debit
    QString history;      // HISTORICO, cut to 50
    QString document;     // DOCUMENTO, cut to 15
    QString chartAccount; // CODCONTA, optional
    QString codeSuffix;   // appended to the new code ("/TF", "/tf" of transfers)
};

// The row as stored.
struct WrittenBankMovement
{
    QString code;
    QString account;
    double valor = 0.0; // signed
};

class BankMovementWriter
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    // On the data module's main connection, codes from its codifica.
    explicit BankMovementWriter(frame::Tfrmmodulo &modulo);
    BankMovementWriter(db::Connection &connection, CodeSource codes);

    // Inserts the movement with a new code of "000042" (plus the suffix) and adds its signed
    // amount, rounded to 2 decimals, to SALDO. A missing account throws AccountNotFound; an
    // amount that is not positive throws kd::Error; database failures (an update conflict
    // with another workstation among them) throw kd::db::Error and leave the caller's unit
    // of work to be rolled back.
    WrittenBankMovement write(db::Transaction &unitOfWork, const BankMovement &movement);

    // Deletes the movement and takes its VALOR back from SALDO. A missing movement throws
    // kd::Error.
    void remove(db::Transaction &unitOfWork, const QString &code);

    // "Alterar": the row keeps its code and takes the new values; SALDO of the old account
    // loses the old VALOR and that of the new account gains the new one (on one account: by
    // the difference). Same errors as write and remove.
    WrittenBankMovement change(db::Transaction &unitOfWork, const QString &code,
                               const BankMovement &movement);

    static constexpr int kHistoryLength = 50;
    static constexpr int kDocumentLength = 15;
    static constexpr int kChartLength = 6;

    // The signed VALOR of a movement, rounded to the column's 2 decimals.
    static double signedValue(const BankMovement &movement);

private:
    void moveBalance(const QString &account, double delta);
    // CODCONTACORRENTE and VALOR of a stored movement; kd::Error when missing.
    std::pair<QString, double> storedMovement(const QString &code);

    db::Connection &m_connection;
    CodeSource m_codes;
};

} // namespace kd::bank
