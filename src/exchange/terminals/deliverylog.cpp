/*
 * Reads and updates the change log c000058 for the terminal screens over a connection it only
 * borrows. A screen takes the pending rows of a checkout's column, hands them over and flags them
 * by code; settle and removeDelivered then act on rows whose listed columns are all 1. Column
 * names become part of the SQL text because a statement cannot bind them, so each one passes
 * checkedColumn first, while codes are bound as parameters.
 */
#include "exchange/terminals/deliverylog.h"

#include "frame/schema/changelog.h"
#include "platform/db/query.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace kd::exchange::terminals {

namespace {

// The terminal columns are named by the code, never by input: only C01 to C30 pass.
const QString &checkedColumn(const QString &column)
{
    // Built once and reused by later calls. The alternatives cover 01 to 09, 10 to 29 and 30, so
    // C00 and C31 throw.
    static const QRegularExpression valid(QStringLiteral("^C(0[1-9]|[12][0-9]|30)$"));
    if (!valid.match(column).hasMatch())
        throw std::invalid_argument("not a terminal column of the change log");
    return column;
}

// Gives "C01 = 1 and C02 = 1" for C01 and C02. An empty list gives empty text, which is no valid
// condition, so both callers return before coming here.
QString allHave(const QStringList &columns)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << QStringLiteral("%1 = 1").arg(checkedColumn(c));
    return parts.join(QStringLiteral(" and "));
}

} // namespace

QList<ChangeRow> DeliveryLog::pending(const QString &column) const
{
    QList<ChangeRow> rows;
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select CODIGO, TIPOREGISTRO, MOVIMENTO, CODREGISTRO"
                                          " from c000058 where %1 = 0 order by CODIGO")
                               .arg(checkedColumn(column)));
    while (q.next()) {
        rows.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(),
                     q.value(3).toString().trimmed()});
    }
    return rows;
}

// The log's own codes are zero-filled numbers of one width, unique: a run of consecutive codes
// all handed over is flagged by its range in one statement (no other row can lie in it), any
// other code by itself.
void DeliveryLog::markDelivered(const QString &column, const QStringList &codes)
{
    if (codes.isEmpty())
        return;
    // Both statements below insert the column without checking it again.
    checkedColumn(column);
    QList<qint64> numbers;
    QStringList others;
    for (const QString &code : codes) {
        // A code of another width, or one that is not a number, is matched by itself further down.
        bool ok = code.size() == schema::kChangeLogCodeWidth;
        const qint64 n = ok ? code.toLongLong(&ok) : 0;
        if (ok && n >= 0)
            numbers << n;
        else
            others << code;
    }
    // Runs are found by comparing neighbours, so the numbers must be in order, and a duplicate
    // would end a run early.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    const auto text = [](qint64 n) {
        return QStringLiteral("%1").arg(n, schema::kChangeLogCodeWidth, 10, QLatin1Char('0'));
    };
    std::optional<QSqlQuery> range;
    // For 5, 6, 7 and 9 the first pass flags 5 to 7 as a range, and the second adds 9 to the
    // single codes.
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype j = i;
        while (j + 1 < numbers.size() && numbers.at(j + 1) == numbers.at(j) + 1)
            ++j;
        if (j == i) {
            others << text(numbers.at(i));
        } else {
            // Prepared at the first range and reused for the rest. The comparison is by text,
            // where "0055" lies between "005" and "007", so the length test keeps codes of another
            // width out.
            if (!range)
                range = db::prepare(m_connection,
                                    QStringLiteral("update c000058 set %1 = 1 where CODIGO"
                                                   " between ? and ? and CHAR_LENGTH(CODIGO) = %2")
                                        .arg(column)
                                        .arg(schema::kChangeLogCodeWidth));
            db::bindAndExec(*range, {text(numbers.at(i)), text(numbers.at(j))});
        }
        i = j + 1;
    }
    if (others.isEmpty())
        return;
    QSqlQuery flag = db::prepare(
        m_connection, QStringLiteral("update c000058 set %1 = 1 where CODIGO = ?").arg(column));
    for (const QString &code : others)
        db::bindAndExec(flag, {code});
}

// The checkout columns stay as they are, so a row still pending remains so.
void DeliveryLog::markFailed(const QString &codigo)
{
    db::exec(m_connection, QStringLiteral("update c000058 set SITUACAO = 1 where CODIGO = ?"),
             {codigo});
}

void DeliveryLog::settle(const QStringList &columns)
{
    if (columns.isEmpty())
        return;
    // The null test is needed because null <> 2 is not true in SQL; rows already at 2 are not
    // written again.
    db::exec(m_connection, QStringLiteral("update c000058 set SITUACAO = 2 where %1"
                                          " and (SITUACAO is null or SITUACAO <> 2)")
                               .arg(allHave(columns)));
}

int DeliveryLog::removeDelivered(const QStringList &columns)
{
    if (columns.isEmpty())
        return 0;
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("delete from c000058 where %1").arg(allHave(columns)));
    return q.numRowsAffected();
}

} // namespace kd::exchange::terminals
