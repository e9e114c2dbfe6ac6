#include "treasury/payables/cashflow.h"

#include "platform/db/connection.h"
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

QString fixed(int kind, const char *history, const QString &complement = QStringLiteral("''"))
{
    return QStringLiteral("SELECT %1 AS TIPO, %2 AS DATA, CAST('%3' AS VARCHAR(40)) AS HISTORICO, "
                          "CAST(%4 AS VARCHAR(60)) AS COMPLEMENTO, ")
        .arg(kind)
        .arg(QStringLiteral("CAST(? AS TIMESTAMP)"), QString::fromUtf8(history), complement);
}

// A sum dated the start of the period; no line when no row is summed.
Part atStart(int kind, const char *history, const QString &sum, const QString &table,
             const QString &where, const QVariantList &whereParams, const QDateTime &start)
{
    Part p;
    p.sql = fixed(kind, history)
            + QStringLiteral("CAST(SUM(%1) AS DOUBLE PRECISION) AS VALOR FROM %2 "
                             "WHERE %3 HAVING COUNT(*) > 0")
                  .arg(sum, table, where);
    p.params << start << whereParams;
    return p;
}

// One line per day of the date column.
Part perDay(int kind, const char *history, const QString &value, const QString &dateColumn,
            const QString &table, const QString &where, const QVariantList &whereParams)
{
    Part p;
    p.sql = QStringLiteral(
                "SELECT %1 AS TIPO, DIA AS DATA, CAST('%2' AS VARCHAR(40)) AS HISTORICO, "
                "CAST('' AS VARCHAR(60)) AS COMPLEMENTO, "
                "CAST(SUM(V) AS DOUBLE PRECISION) AS VALOR FROM (SELECT "
                "CAST(CAST(%3 AS DATE) AS TIMESTAMP) AS DIA, %4 AS V FROM %5 WHERE %6) "
                "GROUP BY DIA")
                .arg(kind)
                .arg(QString::fromUtf8(history), dateColumn, value, table, where);
    p.params = whereParams;
    return p;
}

} // namespace

report::RowSet cashFlowLines(db::Connection &connection, const QDate &start, const QDate &end,
                             const CashFlowOptions &options)
{
    // Whole days: the last one counts to its end.
    const QDateTime from = start.startOfDay();
    const QDateTime until = end.addDays(1).startOfDay();
    const QDateTime afterStart = start.addDays(1).startOfDay();
    QList<Part> parts;
    parts << atStart(Received, "Contas Recebidas", QStringLiteral("VALOR_PAGO"),
                     QStringLiteral("C000049"),
                     QStringLiteral("SITUACAO = 2 AND DATA_PAGAMENTO >= ? AND DATA_PAGAMENTO < ?"),
                     {from, until}, from);
    parts << atStart(Paid, "Contas Pagas", QStringLiteral("-VALORPAGO"), QStringLiteral("C000046"),
                     QStringLiteral("SITUACAO = 2 AND DATA_PAGAMENTO >= ? AND DATA_PAGAMENTO < ?"),
                     {from, until}, from);
    if (options.cashBalance)
        parts << perDay(CashBalance, "Saldo do Caixa", QStringLiteral("VALOR"),
                        QStringLiteral("DATA"), QStringLiteral("C000044"),
                        QStringLiteral("DATA >= ? AND DATA < ?"), {from, until});
    if (options.overdueReceivables)
        parts << atStart(OverdueReceivables, "Contas a Receber vencidas",
                         QStringLiteral("VALOR_ATUAL"), QStringLiteral("C000049"),
                         QStringLiteral("SITUACAO = 1 AND DATA_VENCIMENTO < ?"), {from}, from);
    if (options.overduePayables)
        parts << atStart(OverduePayables, "Contas a Pagar Vencidas", QStringLiteral("-LIQUIDO"),
                         QStringLiteral("C000046"),
                         QStringLiteral("SITUACAO = 1 AND DATA_VENCIMENTO < ?"), {from}, from);
    if (options.overdueCheques)
        parts << atStart(OverdueCheques, "Cheques a receber vencidos", QStringLiteral("VALOR"),
                         QStringLiteral("C000040"),
                         QStringLiteral("SITUACAO = 1 AND VENCIMENTO < ?"), {from}, from);
    if (options.cheques)
        parts << perDay(Cheques, "Cheque a Receber", QStringLiteral("VALOR"),
                        QStringLiteral("VENCIMENTO"), QStringLiteral("C000040"),
                        QStringLiteral("SITUACAO = 1 AND VENCIMENTO >= ? AND VENCIMENTO < ?"),
                        {from, until});
    if (options.bankBalances) {
        // Each account's balance at the start of the period, in one line dated the start:
        // a line per account and day since the first movement says nothing more.
        Part p;
        p.sql = fixed(BankBalance, "Saldo da Conta ",
                      QStringLiteral("COALESCE(A.CONTA, '') || ' - ' || COALESCE(A.TITULAR, '')"))
                + QStringLiteral(
                    "CAST(SUM(M.VALOR) AS DOUBLE PRECISION) AS VALOR FROM C000042 M "
                    "JOIN C000041 A ON A.CODIGO = M.CODCONTACORRENTE WHERE M.DATA < ? "
                    "GROUP BY A.CODIGO, A.CONTA, A.TITULAR");
        p.params << from << afterStart;
        parts << p;
    }
    parts << perDay(
        Receivables, "Contas a Receber", QStringLiteral("VALOR_ATUAL"),
        QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("C000049"),
        QStringLiteral("SITUACAO = 1 AND DATA_VENCIMENTO >= ? AND DATA_VENCIMENTO < ?"),
        {from, until});
    parts << perDay(
        Payables, "Contas a Pagar", QStringLiteral("-LIQUIDO"), QStringLiteral("DATA_VENCIMENTO"),
        QStringLiteral("C000046"),
        QStringLiteral("SITUACAO = 1 AND DATA_VENCIMENTO >= ? AND DATA_VENCIMENTO < ?"),
        {from, until});

    QStringList statements;
    QVariantList params;
    for (const Part &p : parts) {
        statements << p.sql;
        params << p.params;
    }
    QSqlQuery q = db::exec(connection,
                           statements.join(QStringLiteral(" UNION ALL "))
                               + QStringLiteral(" ORDER BY 2, 1, 4"),
                           params);
    return report::RowSet::fromQuery(q);
}

} // namespace kd::payables
