/*
 * Builds the money flow of a period as one UNION ALL statement, assembled from parts that each
 * carry their SQL and their bound values. Two helpers produce most parts: one sums a set of rows
 * into a single line dated the period's start, the other gives a line per day. The bank balances
 * have their own grouping by account. The parts are then joined, their values are concatenated in
 * the same order, and the sorted result is returned as a row set.
 */
#include "treasury/payables/cashflow.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"

#include <QSqlQuery>
#include <QStringList>

namespace kd::payables {

namespace {

// One part of the union: its kind and history are fixed texts of ours, never input.
struct Part
{
    QString sql;
    QVariantList params;
};

using Type = db::Dialect::Type;

// Writes the first four columns and stops after a comma, so the caller must append the VALOR
// expression. The date is the statement's first placeholder, hence the first value to bind. The
// casts give each branch of the union the same column types.
QString fixed(const db::Dialect &d, int kind, const char *history,
              const QString &complement = QStringLiteral("''"))
{
    return QStringLiteral("SELECT %1 AS TIPO, %2 AS DATA, %3 AS HISTORICO, %4 AS COMPLEMENTO, ")
        .arg(kind)
        .arg(d.cast(QStringLiteral("?"), Type::Timestamp),
             d.cast(QStringLiteral("'%1'").arg(QString::fromUtf8(history)), Type::Text, 40),
             d.cast(complement, Type::Text, 60));
}

// A sum dated the start of the period; no line when no row is summed.
Part atStart(const db::Dialect &d, int kind, const char *history, const QString &sum,
             const QString &table, const QString &where, const QVariantList &whereParams,
             const QDateTime &start)
{
    Part p;
    // A SUM without GROUP BY returns one row even when nothing matches; the HAVING drops that row,
    // so an empty sum gives no line.
    p.sql = fixed(d, kind, history)
            + QStringLiteral("%1 AS VALOR FROM %2 WHERE %3 HAVING COUNT(*) > 0")
                  .arg(d.cast(QStringLiteral("SUM(%1)").arg(sum), Type::Double), table, where);
    // The start goes first because its placeholder stands in the select list, ahead of those in
    // the WHERE.
    p.params << start << whereParams;
    return p;
}

// One line per day of the date column.
Part perDay(const db::Dialect &d, int kind, const char *history, const QString &value,
            const QString &dateColumn, const QString &table, const QString &where,
            const QVariantList &whereParams)
{
    Part p;
    // The inner query cuts the date to its day, so rows at 09:00 and 17:00 of one day fall into
    // one group. The date comes from the data here, so the WHERE values are the sole ones to bind.
    p.sql = QStringLiteral("SELECT %1 AS TIPO, DIA AS DATA, %2 AS HISTORICO, %3 AS COMPLEMENTO, "
                           "%4 AS VALOR FROM (SELECT %5 AS DIA, %6 AS V FROM %7 WHERE %8) D "
                           "GROUP BY DIA")
                .arg(kind)
                .arg(
                    d.cast(QStringLiteral("'%1'").arg(QString::fromUtf8(history)), Type::Text, 40),
                    d.cast(QStringLiteral("''"), Type::Text, 60),
                    d.cast(QStringLiteral("SUM(V)"), Type::Double),
                    d.cast(d.cast(dateColumn, Type::Date), Type::Timestamp), value, table, where);
    p.params = whereParams;
    return p;
}

} // namespace

report::RowSet cashFlowLines(db::Connection &connection, const QDate &start, const QDate &end,
                             const CashFlowOptions &options)
{
    // Whole days: the last one counts to its end.
    const QDateTime from = start.startOfDay();
    // The upper bound is exclusive: for an end of 31 March it is 1 April 00:00, which keeps a row
    // of 31 March 23:59.
    const QDateTime until = end.addDays(1).startOfDay();
    const QDateTime afterStart = start.addDays(1).startOfDay();
    const db::Dialect d(connection);
    QList<Part> parts;
    // SITUACAO 2 rows are picked by payment date and SITUACAO 1 rows by due date, so a title
    // counts in one part alone. Outgoing amounts are negated.
    parts << atStart(d, Received, "Contas Recebidas", QStringLiteral("VALOR_PAGO"),
                     QStringLiteral("C000049"),
                     QStringLiteral("SITUACAO = 2 AND DATA_PAGAMENTO >= ? AND DATA_PAGAMENTO < ?"),
                     {from, until}, from);
    parts << atStart(d, Paid, "Contas Pagas", QStringLiteral("-VALORPAGO"),
                     QStringLiteral("C000046"),
                     QStringLiteral("SITUACAO = 2 AND DATA_PAGAMENTO >= ? AND DATA_PAGAMENTO < ?"),
                     {from, until}, from);
    if (options.cashBalance)
        parts << perDay(d, CashBalance, "Saldo do Caixa", QStringLiteral("VALOR"),
                        QStringLiteral("DATA"), QStringLiteral("C000044"),
                        QStringLiteral("DATA >= ? AND DATA < ?"), {from, until});
    // Overdue means due before the period starts; the per-day parts begin exactly at that instant,
    // so no title is counted twice.
    if (options.overdueReceivables)
        parts << atStart(d, OverdueReceivables, "Contas a Receber vencidas",
                         QStringLiteral("VALOR_ATUAL"), QStringLiteral("C000049"),
                         QStringLiteral("SITUACAO = 1 AND DATA_VENCIMENTO < ?"), {from}, from);
    if (options.overduePayables)
        parts << atStart(d, OverduePayables, "Contas a Pagar Vencidas", QStringLiteral("-LIQUIDO"),
                         QStringLiteral("C000046"),
                         QStringLiteral("SITUACAO = 1 AND DATA_VENCIMENTO < ?"), {from}, from);
    if (options.overdueCheques)
        parts << atStart(d, OverdueCheques, "Cheques a receber vencidos", QStringLiteral("VALOR"),
                         QStringLiteral("C000040"),
                         QStringLiteral("SITUACAO = 1 AND VENCIMENTO < ?"), {from}, from);
    if (options.cheques)
        parts << perDay(d, Cheques, "Cheque a Receber", QStringLiteral("VALOR"),
                        QStringLiteral("VENCIMENTO"), QStringLiteral("C000040"),
                        QStringLiteral("SITUACAO = 1 AND VENCIMENTO >= ? AND VENCIMENTO < ?"),
                        {from, until});
    if (options.bankBalances) {
        // Each account's balance at the start of the period, in one line dated the start:
        // a line per account and day since the first movement says nothing more.
        Part p;
        // COALESCE keeps a missing account number or holder from turning the whole complement into
        // null.
        p.sql = fixed(d, BankBalance, "Saldo da Conta ",
                      QStringLiteral("COALESCE(A.CONTA, '') || ' - ' || COALESCE(A.TITULAR, '')"))
                + d.cast(QStringLiteral("SUM(M.VALOR)"), Type::Double)
                + QStringLiteral(
                    " AS VALOR FROM C000042 M "
                    "JOIN C000041 A ON A.CODIGO = M.CODCONTACORRENTE WHERE M.DATA < ? "
                    "GROUP BY A.CODIGO, A.CONTA, A.TITULAR");
        // The first value dates the line, the second bounds the sum. Movements of the first day
        // are included: a period from 1 March sums everything before 2 March 00:00.
        p.params << from << afterStart;
        parts << p;
    }
    parts << perDay(
        d, Receivables, "Contas a Receber", QStringLiteral("VALOR_ATUAL"),
        QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("C000049"),
        QStringLiteral("SITUACAO = 1 AND DATA_VENCIMENTO >= ? AND DATA_VENCIMENTO < ?"),
        {from, until});
    parts << perDay(
        d, Payables, "Contas a Pagar", QStringLiteral("-LIQUIDO"),
        QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("C000046"),
        QStringLiteral("SITUACAO = 1 AND DATA_VENCIMENTO >= ? AND DATA_VENCIMENTO < ?"),
        {from, until});

    QStringList statements;
    QVariantList params;
    // Placeholders are positional, so texts and values must be gathered in the same order.
    for (const Part &p : parts) {
        statements << p.sql;
        params << p.params;
    }
    // The sort names columns by position: DATA, TIPO, COMPLEMENTO. Changing the column order in
    // any part means changing these numbers.
    QSqlQuery q = db::exec(connection,
                           statements.join(QStringLiteral(" UNION ALL "))
                               + QStringLiteral(" ORDER BY 2, 1, 4"),
                           params);
    return report::RowSet::fromQuery(q);
}

} // namespace kd::payables
