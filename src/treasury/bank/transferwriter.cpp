/*
 * Moves money between the safe and bank accounts by writing one transfer row and the movements
 * that follow from it. The request is checked and its accounts are looked up first, so a refusal
 * leaves nothing behind. The new transfer code then ties the rows together: it goes into the safe
 * row's operation and into the text and document of the bank movements. The caller owns the
 * transaction and commits it.
 */
#include "treasury/bank/transferwriter.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"
#include "treasury/bank/bankaccounts.h"

namespace kd::bank {

// Stored as other installations wrote it; reports group by it.
const QString TransferWriter::kSafe = QStringLiteral("COFRE");
const QString TransferWriter::kSafeSource = QStringLiteral("Trasnferencia");

TransferWriter::TransferWriter(frame::Tfrmmodulo &modulo)
    : TransferWriter(modulo.Conexao,
                     [&modulo](const QString &counter) { return modulo.codifica(counter); })
{
}

TransferWriter::TransferWriter(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(codes)
    , m_bank(connection, codes)
    , m_safe(connection, codes)
{
}

WrittenTransfer TransferWriter::write(db::Transaction &unitOfWork, const Transfer &transfer)
{
    if (!(transfer.amount > 0))
        throw TransferRefused(QStringLiteral("Digite um valor para Tranferencia"));
    if (transfer.origin.safe && transfer.destination.safe)
        throw TransferRefused(QStringLiteral("Escolha uma conta de origem ou de destino!"));
    if (!transfer.origin.safe && transfer.origin.account.isEmpty())
        throw TransferRefused(QStringLiteral("Escolha a Conta Origem!"));
    if (!transfer.destination.safe && transfer.destination.account.isEmpty())
        throw TransferRefused(QStringLiteral("Escolha a Conta Destino!"));

    // c000141 stores the account number, not the CODIGO the caller passes. Both look-ups come
    // before a code is drawn or a row inserted, so a missing account stops the transfer in time.
    QString originNumber = kSafe;
    QString destinationNumber = kSafe;
    if (!transfer.origin.safe)
        originNumber = requireAccountByCode(m_connection, transfer.origin.account).number;
    if (!transfer.destination.safe)
        destinationNumber
            = requireAccountByCode(m_connection, transfer.destination.account).number;

    // Rounded once, so that the transfer, the safe row and the bank movements carry the same
    // amount.
    const double amount = text::Arredondar(2, transfer.amount);
    WrittenTransfer written;
    written.code = m_codes(QStringLiteral("000141"));
    // Runs on m_connection, so unitOfWork has to be a transaction of that same connection to cover
    // this row.
    db::exec(
        m_connection,
        QStringLiteral("INSERT INTO C000141 (CODIGO, DATA, CONTA_ORIGEM, CONTA_DESTINO, VALOR) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {written.code, transfer.date, originNumber, destinationNumber, amount});

    // The safe on both sides was refused above, so there is one safe row at most: money out when
    // the safe is the origin, money in when it is the destination.
    if (transfer.origin.safe || transfer.destination.safe) {
        SafeMovement safe;
        safe.date = transfer.date;
        safe.amount = amount;
        safe.producer = kSafeSource;
        safe.operation = written.code + QStringLiteral("/TF");
        if (transfer.origin.safe) {
            safe.kind = SafeKind::SaidasDiversas;
            safe.description = QStringLiteral("Saida. Tranferencia N°: ") + written.code;
        } else {
            safe.kind = SafeKind::EntradasDiversas;
            safe.description = QStringLiteral("Ent. Tranferencia N°: ") + written.code;
        }
        written.safeMovement = m_safe.write(unitOfWork, safe).code;
    }

    // Shared by both sides; the account, direction and suffix are set anew before each write.
    // Between two accounts the debit is written first, then the credit.
    BankMovement bank;
    bank.date = transfer.date;
    bank.amount = amount;
    bank.history = QStringLiteral("Transferencia N°: ") + written.code;
    bank.document = written.code;
    if (!transfer.origin.safe) {
        bank.account = transfer.origin.account;
        bank.direction = Direction::Debit;
        bank.codeSuffix = QStringLiteral("/TF");
        written.bankMovements << m_bank.write(unitOfWork, bank).code;
    }
    if (!transfer.destination.safe) {
        bank.account = transfer.destination.account;
        bank.direction = Direction::Credit;
        // The credit of a transfer from the safe has always been told apart by its case.
        bank.codeSuffix = transfer.origin.safe ? QStringLiteral("/tf") : QStringLiteral("/TF");
        written.bankMovements << m_bank.write(unitOfWork, bank).code;
    }
    return written;
}

} // namespace kd::bank
