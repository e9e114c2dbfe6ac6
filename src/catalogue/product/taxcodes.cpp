/*
 * Answers tax questions about a product with one bound statement per call and caches nothing, so a
 * repeated call reads the database again. The three code checks share exists(), and the two
 * profile getters share profile(), which turns a C000143 row into product columns through
 * taxProfileCopy. A db::Error passes through to the caller, except in newProductCsosn, which falls
 * back on a fixed code.
 */
#include "catalogue/product/taxcodes.h"

#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::catalogue {

TaxCodes::TaxCodes(db::Connection &connection)
    : m_connection(connection)
{
}

// The statement must select a count and hold one placeholder; a count of 0 gives false.
bool TaxCodes::exists(const QString &sql, const QString &value) const
{
    return db::scalar(m_connection, sql, {value}).toInt() > 0;
}

bool TaxCodes::cstExists(const QString &code) const
{
    return exists(QStringLiteral("select count(*) from C000083 where CODIGO = ?"), code);
}

bool TaxCodes::ncmExists(const QString &code) const
{
    return exists(QStringLiteral("select count(*) from NCM where NCM = ?"), code);
}

bool TaxCodes::csosnExists(const QString &code) const
{
    return exists(QStringLiteral("select count(*) from CSOSN where CODIGO = ?"), code);
}

ColumnValues TaxCodes::profile(const QString &sql, const QString &value) const
{
    // Only the first row is used, and the statements set no order, so the code should pick out a
    // single profile.
    QSqlQuery q = db::exec(m_connection, sql, {value});
    if (!q.next())
        return {};
    QVariantMap row;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i), q.value(i));
    return taxProfileCopy(row);
}

ColumnValues TaxCodes::standardProfile() const
{
    return profile(QStringLiteral("select * from C000143 where CODIGO = ?"), QStringLiteral("0"));
}

bool TaxCodes::namesProfile(bool group, const QString &code) const
{
    const QVariant trib = db::scalar(
        m_connection,
        group ? QStringLiteral("select COD_TRIB from C000017 where CODIGO = ?")
              : QStringLiteral("select COD_TRIB from C000018 where CODIGO = ?"),
        {code});
    // A null COD_TRIB or one of blanks only, such as "  ", names no taxation.
    return !trib.isNull() && !trib.toString().trimmed().isEmpty();
}

ColumnValues TaxCodes::groupProfile(bool group, const QString &code) const
{
    return profile(group ? QStringLiteral("select * from C000143 where COD_GRUPO = ?")
                         : QStringLiteral("select * from C000143 where COD_SUBGRUPO = ?"),
                   code);
}

QString TaxCodes::newProductCsosn() const
{
    // A PERMITE_CREDITO of null or 0 converts to 0, fails the test and reaches the "102" below, as
    // a caught error does.
    try {
        if (db::scalar(m_connection, QStringLiteral("select PERMITE_CREDITO from C000004")).toInt()
            == 1)
            return QStringLiteral("101");
    } catch (const db::Error &) {
        // Without the company row a new product starts as one without credit.
    }
    return QStringLiteral("102");
}

} // namespace kd::catalogue
