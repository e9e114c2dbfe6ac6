#include "exchange/terminals/deliverylog.h"

#include "platform/db/query.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

#include <stdexcept>

namespace kd::exchange::terminals {

namespace {

// The terminal columns are named by the code, never by input: only C01 to C30 pass.
const QString &checkedColumn(const QString &column)
{
    static const QRegularExpression valid(QStringLiteral("^C(0[1-9]|[12][0-9]|30)$"));
    if (!valid.match(column).hasMatch())
        throw std::invalid_argument("not a terminal column of the change log");
    return column;
}

QString allHave(const QStringList &columns)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << QStringLiteral("%1 = 1").arg(checkedColumn(c));
    return parts.join(QStringLiteral(" and "));
}

constexpr int kCodesPerStatement = 200;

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

QStringList DeliveryLog::pendingCodes(const QString &column) const
{
    QStringList codes;
    QSqlQuery q = db::exec(m_connection, QStringLiteral("select CODIGO from c000058 where %1 = 0")
                                             .arg(checkedColumn(column)));
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

void DeliveryLog::markDelivered(const QString &column, const QStringList &codes)
{
    checkedColumn(column);
    for (qsizetype from = 0; from < codes.size(); from += kCodesPerStatement) {
        const QStringList part = codes.mid(from, kCodesPerStatement);
        QStringList marks;
        QVariantList values;
        for (const QString &code : part) {
            marks << QStringLiteral("?");
            values << code;
        }
        db::exec(m_connection,
                 QStringLiteral("update c000058 set %1 = 1 where CODIGO in (%2)")
                     .arg(column, marks.join(QLatin1Char(','))),
                 values);
    }
}

void DeliveryLog::markFailed(const QString &codigo)
{
    db::exec(m_connection, QStringLiteral("update c000058 set SITUACAO = 1 where CODIGO = ?"),
             {codigo});
}

void DeliveryLog::settle(const QStringList &columns)
{
    if (columns.isEmpty())
        return;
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
