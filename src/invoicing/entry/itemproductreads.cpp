/*
 * Reads product data for an invoice item: the product row with its stock, serial numbers, grid
 * cells and tax settings. Each method runs its own query and nothing is cached, so every call sees
 * the database as it is then. Rows come back as maps keyed by column name in upper case, while
 * single values come back trimmed or as numbers. Missing rows show as an empty list, an empty
 * optional, an empty text or false, depending on the method.
 */
#include "invoicing/entry/itemproductreads.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::invoicing {

namespace {

QList<QVariantMap> rowsOf(QSqlQuery &q)
{
    QList<QVariantMap> rows;
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord r = q.record();
        // Upper-case keys let callers look up CODIGO whatever case the driver reports. If two
        // columns share a name, the later one replaces the earlier.
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i).toUpper(), q.value(i));
        rows << row;
    }
    return rows;
}

QList<QVariantMap> rowsOf(db::Connection &c, const QString &sql, const QVariant &value)
{
    QSqlQuery q = db::exec(c, sql, {value});
    return rowsOf(q);
}

// The inner join leaves out a product that has no row in c000100. The trailing space matters,
// because the conditions are appended directly.
const QString kWithStock = QStringLiteral(
    "select p.*, e.ESTOQUE_ATUAL from c000025 p join c000100 e on e.CODPRODUTO = p.CODIGO ");

} // namespace

ItemProductReads::ItemProductReads(db::Connection &connection)
    : m_connection(connection)
{
}

// Tries the text as code, then as barcode, then as the start of the name, and stops at the first
// that finds rows. A text of 789 that is a product's code therefore never reaches the barcode
// search. Only the name search ignores case, by raising both sides to upper case, and it can
// return many products.
QList<QVariantMap> ItemProductReads::find(const QString &text) const
{
    db::Connection &c = m_connection;
    QList<QVariantMap> rows = withStock(text);
    if (rows.isEmpty())
        rows = rowsOf(c, kWithStock + QStringLiteral("where p.CODBARRA = ?"), text);
    if (rows.isEmpty())
        rows = rowsOf(c,
                      kWithStock + "where " + db::Dialect(c).startsWith("upper(p.PRODUTO)", "?"),
                      text.toUpper());
    return rows;
}

QList<QVariantMap> ItemProductReads::withStock(const QString &code) const
{
    return rowsOf(m_connection, kWithStock + QStringLiteral("where p.CODIGO = ?"), code);
}

// Reads without the stock join, so it also finds a product that withStock leaves out.
std::optional<QVariantMap> ItemProductReads::product(const QString &code) const
{
    const QList<QVariantMap> rows = rowsOf(
        m_connection, QStringLiteral("select * from c000025 where CODIGO = ?"), code);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// Padding around the stored S is ignored; no row, a null or another letter all give false.
bool ItemProductReads::pisCofins(const QString &code) const
{
    return db::scalar(m_connection,
                      QStringLiteral("select PISCOFINS from c000025 where CODIGO = ?"), {code})
               .toString()
               .trimmed()
           == QLatin1String("S");
}

std::optional<SerialInStock> ItemProductReads::serialInStock(const QString &serial) const
{
    QSqlQuery q = db::exec(
        m_connection,
        QStringLiteral("select CODPRODUTO, SERIAL from c000022 where SERIAL = ? and SITUACAO = 1"),
        {serial});
    // A serial with a SITUACAO other than 1 counts as not found, just like an unknown one.
    if (!q.next())
        return std::nullopt;
    return SerialInStock{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

QList<QVariantMap> ItemProductReads::serials(const QString &code) const
{
    return rowsOf(m_connection,
                  QStringLiteral("select * from c000022 where CODPRODUTO = ? and SITUACAO = 1"),
                  code);
}

QList<QVariantMap> ItemProductReads::gridCells(const QString &code) const
{
    return rowsOf(m_connection, QStringLiteral("select * from c000021 where CODPRODUTO = ?"),
                  code);
}

QString ItemProductReads::productRegister() const
{
    return db::scalar(m_connection,
                      db::Dialect(m_connection)
                          .firstRows(QStringLiteral("select CADASTRO_PRODUTO from c000001"), 1))
        .toString()
        .trimmed();
}

// An empty result means the product has no row of rates, which differs from a row holding zeros. A
// null rate inside an existing row reads as 0.
std::optional<QPair<double, double>> ItemProductReads::pisCofinsRates(const QString &code) const
{
    QSqlQuery q = db::exec(
        m_connection, QStringLiteral("select PIS_P, COFINS_P from c000026 where CODPRODUTO = ?"),
        {code});
    if (!q.next())
        return std::nullopt;
    return QPair<double, double>{q.value(0).toDouble(), q.value(1).toDouble()};
}

} // namespace kd::invoicing
