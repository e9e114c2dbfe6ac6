/*
 * Answers the look-ups of the write-off window with queries run afresh on each call, keeping no
 * results in between. The three product searches differ only in their condition and share
 * product(), as the three name look-ups share name(). openCodes stands apart: it works on the
 * dataset the caller hands in and uses no member.
 */
#include "stock/documents/writeoffreads.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"

#include <QSqlQuery>
#include <QVariant>

namespace kd::stock {

WriteOffReads::WriteOffReads(db::Connection &connection)
    : m_connection(connection)
{
}

void WriteOffReads::openCodes(db::Dataset &headers)
{
    headers.setSql(QStringLiteral("select CODIGO from c000096 order by CODIGO"));
    headers.open();
}

// The condition is joined into the SQL text, so it must be a fixed fragment with exactly one
// placeholder, to which value is bound; typed text belongs in value alone. When several products
// match, the first by PRODUTO is taken.
std::optional<WriteOffProduct> WriteOffReads::product(const QString &where,
                                                      const QString &value) const
{
    QSqlQuery q = db::exec(
        m_connection,
        db::Dialect(m_connection)
            .firstRows(QStringLiteral("select CODIGO, PRODUTO, UNIDADE, PRECOVENDA, PRECOCUSTO"
                                      " from C000025 where ")
                           + where + QStringLiteral(" order by PRODUTO"),
                       1),
        {value});
    if (!q.next())
        return std::nullopt;
    // Read by position in the select above; a NULL price becomes 0.
    return WriteOffProduct{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toDouble(), q.value(4).toDouble()};
}

std::optional<WriteOffProduct> WriteOffReads::byCode(const QString &code) const
{
    return product(QStringLiteral("CODIGO = ?"), code);
}

std::optional<WriteOffProduct> WriteOffReads::byBarcode(const QString &barcode) const
{
    return product(QStringLiteral("CODBARRA = ?"), barcode);
}

std::optional<WriteOffProduct> WriteOffReads::byDescription(const QString &start) const
{
    // A prefix search: the typed text is a bound value, its wildcard added by the dialect.
    return product(db::Dialect(m_connection).startsWith("PRODUTO", "?"), start);
}

// The subquery gives NULL for a product without C000100 rows, which reads as a stock of 0; rows of
// 5 and 3 give 8. The text is upper-cased here, while byDescription binds it as given.
QList<WriteOffChoice> WriteOffReads::choices(const QString &typed) const
{
    QList<WriteOffChoice> choices;
    QSqlQuery q = db::exec(
        m_connection,
        db::Dialect(m_connection)
            .firstRows(QStringLiteral("select p.PRODUTO, p.CODIGO, p.UNIDADE,"
                                      " (select sum(e.ESTOQUE_ATUAL) from C000100 e"
                                      " where e.CODPRODUTO = p.CODIGO), p.PRECOVENDA"
                                      " from C000025 p where %1 order by p.PRODUTO")
                           .arg(db::Dialect(m_connection).startsWith("p.PRODUTO", "?")),
                       30),
        {typed.toUpper()});
    while (q.next())
        choices.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toDouble(), q.value(4).toDouble()});
    return choices;
}

// The select must take one code and put the wanted name in its first column. An unknown code and a
// NULL name both come back as empty text.
QString WriteOffReads::name(const QString &select, const QString &code) const
{
    QSqlQuery q = db::exec(m_connection, select, {code});
    return q.next() ? q.value(0).toString() : QString();
}

QString WriteOffReads::customerName(const QString &code) const
{
    return name(QStringLiteral("select NOME from C000007 where CODIGO = ?"), code);
}

QString WriteOffReads::sellerName(const QString &code) const
{
    return name(QStringLiteral("select NOME from C000008 where CODIGO = ?"), code);
}

QString WriteOffReads::branchName(const QString &code) const
{
    return name(QStringLiteral("select FILIAL from C000004 where CODIGO = ?"), code);
}

report::RowSet WriteOffReads::issuer() const
{
    QSqlQuery q = db::exec(m_connection, QStringLiteral("select * from C999999"));
    return report::RowSet::fromQuery(q);
}

} // namespace kd::stock
