#pragma once

// Transfers of money between the safe and the bank accounts, or between two accounts
// (c000141), with their safe row (c000138) and bank movements (c000042), all in the caller's
// unit of work, in this order: the transfer, the safe row, the debit, the credit.

#include "platform/error/error.h"
#include "treasury/bank/bankmovementwriter.h"
#include "treasury/bank/safewriter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kd::bank {

struct TransferSide
{
    bool safe = false;
    QString account; // c000041.CODIGO when not the safe
};

struct Transfer
{
    QDateTime date;
    TransferSide origin;
    TransferSide destination;
    double amount = 0.0; // positive
};

struct WrittenTransfer
{
    QString code;              // c000141.CODIGO, the transfer code of the texts
    QString safeMovement;      // c000138.CODIGO; empty between two accounts
    QStringList bankMovements; // c000042.CODIGO in the order written
};

// A transfer refused before anything was written; the text is for the user.
class TransferRefused : public kd::Error
{
public:
    using kd::Error::Error;
};

class TransferWriter
{
public:
    using CodeSource = BankMovementWriter::CodeSource;

    explicit TransferWriter(frame::Tfrmmodulo &modulo);
    TransferWriter(db::Connection &connection, CodeSource codes);

    // Refuses (TransferRefused) an amount that is not positive, the safe on both sides and an
    // account side with no account chosen; a missing account throws AccountNotFound. The
    // safe row takes the transfer code + "/TF" as CODOPERACAO.
    WrittenTransfer write(db::Transaction &unitOfWork, const Transfer &transfer);

    static const QString kSafe;       // "COFRE", the safe side of c000141
    static const QString kSafeSource; // "Trasnferencia", CODCAIXA of the safe rows

private:
    db::Connection &m_connection;
    CodeSource m_codes;
    BankMovementWriter m_bank;
    SafeWriter m_safe;
};

} // namespace kd::bank
