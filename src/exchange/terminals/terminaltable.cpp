/*
 * Reads and edits the checkout list in c000059, where DESCRICAO acts as the key of a row. Each
 * write has its own transaction and commits before returning; an error leaves through the
 * exception before the commit is reached.
 */
#include "exchange/terminals/terminaltable.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QSqlQuery>
#include <QVariant>

namespace kd::exchange::terminals {

// The number is padded to two digits: "7" gives "C07" and "30" gives "C30", while "0", "31" or
// "abc" give an empty name, which callers must check for.
QString TerminalRow::logColumn() const
{
    bool ok = false;
    const int n = cx.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > 30)
        return {};
    return QStringLiteral("C%1").arg(n, 2, 10, QLatin1Char('0'));
}

QList<TerminalRow> TerminalTable::rows() const
{
    QList<TerminalRow> rows;
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select DESCRICAO, CX, HOSTNAME, CAMINHO, ATUALIZAR"
                                          " from c000059"));
    while (q.next()) {
        // The values are placed by position, so the select must keep the order of the fields in
        // TerminalRow.
        rows.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                     q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                     q.value(4).toString().trimmed()});
    }
    return rows;
}

void TerminalTable::save(const QString &oldDescricao, const TerminalRow &row)
{
    db::Transaction work(m_connection);
    const QVariantList values{row.descricao, row.cx, row.hostname, row.caminho, row.atualizar};
    if (oldDescricao.isEmpty()) {
        db::exec(m_connection,
                 QStringLiteral("insert into c000059 (DESCRICAO, CX, HOSTNAME, CAMINHO, ATUALIZAR)"
                                " values (?, ?, ?, ?, ?)"),
                 values);
    } else {
        // The new name is bound first and the old one last, for the where clause, so a checkout
        // can be renamed. If no row has the old name, nothing changes and no error is raised.
        db::exec(m_connection,
                 QStringLiteral("update c000059 set DESCRICAO = ?, CX = ?, HOSTNAME = ?,"
                                " CAMINHO = ?, ATUALIZAR = ? where DESCRICAO = ?"),
                 QVariantList(values) << oldDescricao);
    }
    work.commit();
}

void TerminalTable::remove(const QString &descricao)
{
    db::Transaction work(m_connection);
    db::exec(m_connection, QStringLiteral("delete from c000059 where DESCRICAO = ?"), {descricao});
    work.commit();
}

} // namespace kd::exchange::terminals
