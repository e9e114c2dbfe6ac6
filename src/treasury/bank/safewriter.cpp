/*
 * Writes signed rows to the safe table C000138 and reads their sums back. A writer takes a
 * positive amount and a kind, works out the sign, draws a code and inserts one row; the
 * transaction stays with the caller, who has to commit it. The reading functions rely on the
 * stored signs, so they add exits rather than subtract them.
 */
#include "treasury/bank/safewriter.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/error/error.h"
#include "platform/text/numberformat.h"
#include "treasury/bank/bankaccounts.h"

namespace kd::bank {

bool isEntry(SafeKind kind)
{
    return kind != SafeKind::Pagamentos && kind != SafeKind::SaidasDiversas;
}

SafeWriter::SafeWriter(frame::Tfrmmodulo &modulo)
    : SafeWriter(modulo.Conexao,
                 [&modulo](const QString &counter) { return modulo.codifica(counter); })
{
}

SafeWriter::SafeWriter(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

WrittenSafeMovement SafeWriter::write(db::Transaction &, const SafeMovement &movement)
{
    // Written as a negated >= so that NaN is refused along with negative amounts; zero passes.
    if (!(movement.amount >= 0))
        throw kd::Error(QStringLiteral("O valor do movimento do cofre não pode ser negativo!"));
    WrittenSafeMovement row;
    const double amount = text::Arredondar(detail::kMoneyDecimals, movement.amount);
    // The sign is plus when exactly one of entry and counterRow holds. A payment of 50 (kind 3) is
    // stored as -50 and its counter row as 50, so the two cancel out.
    row.valor = isEntry(movement.kind) != movement.counterRow ? amount : -amount;
    row.code = m_codes(QStringLiteral("000138"));
    db::exec(m_connection,
             QStringLiteral("INSERT INTO C000138 (CODIGO, DATA, CODCAIXA, CODOPERACAO, VALOR, "
                            "TIPO, TIPO_MOVIMENTACAO) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {row.code, movement.date, detail::storedText(movement.producer.left(kProducerLength)),
              detail::storedText(movement.operation.left(kOperationLength)), row.valor,
              QString::number(static_cast<int>(movement.kind)),
              detail::storedText(movement.description.left(kDescriptionLength))});
    return row;
}

SafePeriod safePeriod(db::Connection &connection, const QDate &first, const QDate &last)
{
    SafePeriod p;
    QSqlQuery q = db::exec(connection,
                           QStringLiteral("SELECT TIPO, SUM(VALOR) FROM C000138 "
                                          "WHERE DATA >= ? AND DATA < ? GROUP BY TIPO"),
                           {first.startOfDay(), last.addDays(1).startOfDay()});
    while (q.next()) {
        const int kind = q.value(0).toString().trimmed().toInt();
        // Text that is not a number turns into 0 and is skipped here, which also keeps the index
        // kind - 1 inside the arrays.
        if (kind < 1 || kind > 5)
            continue;
        p.byKind[kind - 1] = text::Arredondar(detail::kMoneyDecimals, q.value(1).toDouble());
        // Tells a kind whose rows cancel to 0 from one without rows; the safe window blanks only
        // the second.
        p.hasRows[kind - 1] = true;
    }
    p.entradas = text::Arredondar(detail::kMoneyDecimals, p.byKind[0] + p.byKind[1] + p.byKind[3]);
    p.saidas = text::Arredondar(detail::kMoneyDecimals, p.byKind[2] + p.byKind[4]);
    // Exits are already negative: 300 and -120 give 180.
    p.saldo = text::Arredondar(detail::kMoneyDecimals, p.entradas + p.saidas);
    return p;
}

double safeBalance(db::Connection &connection)
{
    return text::Arredondar(
        detail::kMoneyDecimals,
        db::scalar(connection, QStringLiteral("SELECT SUM(VALOR) FROM C000138")).toDouble());
}

} // namespace kd::bank
