/*
 * Computes income and expense figures for a period from four sources: payables, vouchers,
 * receivables and sales. Each source is a small record of SQL fragments, and two helpers turn any
 * of them into either one total or a list of daily totals. Both forms share the same row
 * conditions and the same date bounds, so they cover the same rows. A last step lays the totals
 * out as a single report row.
 */
#include "treasury/payables/incomestatement.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/text/numberformat.h"

#include <QSqlQuery>

namespace kd::payables {

namespace {

// The from text must already contain a WHERE, because periodFilter appends its conditions with
// AND; that is why the payables source carries the neutral "1 = 1".
struct Source
{
    const char *amount;
    const char *date;
    const char *from; // table and the rows that count
};

// Our own statement texts; only the dates are parameters.
const Source kPayables{"VALOR", "DATA_VENCIMENTO", "C000046 WHERE 1 = 1"};
const Source kVouchers{"VALOR", "DATA_EMISSAO", "C000135 WHERE ATIVO = 1"};
// Receivables a sale gave rise to are already in the sale's total, and so are those of a
// renegotiated sale, re-coded under a number that has no sale row.
const Source kReceivables{"VALOR_ORIGINAL", "DATA_VENCIMENTO",
                          "C000049 R WHERE NOT EXISTS (SELECT 1 FROM C000048 S "
                          "WHERE S.CODIGO = R.CODVENDA OR S.CODIGO = R.COD_VENDA_ORIGINAL)"};
// A cancelled sale earned nothing.
const Source kSales{"TOTAL", "DATA", "C000048 WHERE COALESCE(SITUACAO, 1) <> 2"};

QString periodFilter(const Source &s)
{
    return QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(QString::fromLatin1(s.date));
}

// SUM over no rows is null; COALESCE turns it into 0, so a source without rows adds nothing to the
// figures.
double sum(db::Connection &connection, const Source &s, const QVariantList &period)
{
    return db::scalar(connection,
                      QStringLiteral("SELECT %1 FROM %2")
                              .arg(db::Dialect(connection)
                                       .cast(QStringLiteral("COALESCE(SUM(%1), 0)")
                                                 .arg(QString::fromLatin1(s.amount)),
                                             db::Dialect::Type::Double),
                                   QString::fromLatin1(s.from))
                          + periodFilter(s),
                      period)
        .toDouble();
}

// Grouping by the date cut to its day merges rows of different times. A day without rows gives no
// line, unlike the total, which gives 0.
report::RowSet byDay(db::Connection &connection, const Source &s, const QVariantList &period)
{
    QSqlQuery q = db::exec(
        connection,
        QStringLiteral(
            "SELECT DIA AS DATA, %5 AS TOTAL FROM "
            "(SELECT CAST(%1 AS DATE) AS DIA, %2 AS V FROM %3%4) D GROUP BY DIA ORDER BY DIA")
            .arg(QString::fromLatin1(s.date), QString::fromLatin1(s.amount),
                 QString::fromLatin1(s.from), periodFilter(s),
                 db::Dialect(connection).cast("SUM(V)", db::Dialect::Type::Double)),
        period);
    return report::RowSet::fromQuery(q);
}

QVariantList period(const QDate &start, const QDate &end)
{
    // The end bound is the midnight after the last day and is exclusive, so that day counts in
    // full.
    return {start.startOfDay(), end.addDays(1).startOfDay()};
}

} // namespace

std::optional<double> IncomeFigures::lucroPercent() const
{
    // Expenses that round to zero give no percentage, which avoids dividing by zero or by a tiny
    // remainder. With expenses of 200 and a profit of 50 the result is 25.
    if (text::Arredondar(2, despesas()) == 0)
        return std::nullopt;
    return lucro() / despesas() * 100;
}

IncomeFigures incomeFigures(db::Connection &connection, const QDate &start, const QDate &end)
{
    const QVariantList p = period(start, end);
    IncomeFigures f;
    f.payables = sum(connection, kPayables, p);
    f.vouchers = sum(connection, kVouchers, p);
    f.receivables = sum(connection, kReceivables, p);
    f.sales = sum(connection, kSales, p);
    return f;
}

IncomeByDay incomeByDay(db::Connection &connection, const QDate &start, const QDate &end)
{
    const QVariantList p = period(start, end);
    // The values are matched to the result's fields by position, so this order must follow their
    // declaration.
    return {byDay(connection, kPayables, p), byDay(connection, kVouchers, p),
            byDay(connection, kReceivables, p), byDay(connection, kSales, p)};
}

report::RowSet incomeRow(const IncomeFigures &figures)
{
    report::RowSet row({QStringLiteral("Despesas"), QStringLiteral("Receitas"),
                        QStringLiteral("Lucro"), QStringLiteral("Lucro%"),
                        QStringLiteral("LUCRO_PERCENTUAL")});
    const std::optional<double> percent = figures.lucroPercent();
    // Without a percentage, the numeric column is null and the text column empty, not zero.
    row.appendRow(
        {figures.despesas(), figures.receitas(), figures.lucro(),
         percent ? QVariant(*percent) : QVariant(),
         percent ? text::formatFloat(QStringLiteral("#,##0.##"), *percent) + QStringLiteral(" %")
                 : QString()});
    return row;
}

} // namespace kd::payables
