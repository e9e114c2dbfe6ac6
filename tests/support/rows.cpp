/*
 * Collects column names and values in a Row and turns them into insert or update statements with
 * bound markers; a Row reaches the database when insert() or upsert() is called. The ready-made
 * builders return a Row that a test can go on changing with set(), while execStatement() reads
 * Firebird's UPDATE OR INSERT text into a Row so that it runs through upsert() as well. For
 * comparisons, joined() and everyRow() read data back as text.
 */
#include "support/rows.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace kd::testing {

Row::Row(const QString &table)
    : m_table(table)
{
}

// Names are kept in capitals, so "total" and "TOTAL" are one column and do not appear twice in a
// statement. A replaced value keeps the column's place in the order.
Row &Row::set(const QString &column, const QVariant &value)
{
    const QString name = column.toUpper();
    for (auto &c : m_columns) {
        if (c.first == name) {
            c.second = value;
            return *this;
        }
    }
    m_columns.append({name, value});
    return *this;
}

Row &Row::nullText(const QString &column)
{
    // The null still carries the type QString, so it is bound as a null text rather than a value
    // without a type.
    return set(column, QVariant(QMetaType::fromType<QString>()));
}

Row &Row::without(const QString &column)
{
    const QString name = column.toUpper();
    m_columns.removeIf([&name](const QPair<QString, QVariant> &c) { return c.first == name; });
    return *this;
}

QVariant Row::value(const QString &column) const
{
    const QString name = column.toUpper();
    for (const auto &c : m_columns)
        if (c.first == name)
            return c.second;
    return {};
}

// The three lists grow together, so the nth marker belongs to the nth name and value: CODIGO and
// TOTAL give "(CODIGO, TOTAL) values (?, ?)".
void Row::insert(db::Connection &connection) const
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const auto &c : m_columns) {
        names << c.first;
        marks << QStringLiteral("?");
        values << c.second;
    }
    db::exec(connection,
             QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(m_table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
             values);
}

// The key's value is bound last because its marker stands in the WHERE clause, after the SET list.
// With key CODIGO "1" and TOTAL 5 the statement is "update t set TOTAL = ? where CODIGO = ?" with
// the values 5 and "1". A column besides the key must be set, or the SET list is empty.
void Row::upsert(db::Connection &connection, const QString &key) const
{
    QStringList sets;
    QVariantList values;
    QVariant keyValue;
    for (const auto &c : m_columns) {
        if (c.first.compare(key, Qt::CaseInsensitive) == 0) {
            keyValue = c.second;
            continue;
        }
        sets << c.first + QStringLiteral(" = ?");
        values << c.second;
    }
    values << keyValue;
    const QSqlQuery updated = db::exec(connection,
                                       QStringLiteral("update %1 set %2 where %3 = ?")
                                           .arg(m_table, sets.join(QStringLiteral(", ")), key),
                                       values);
    if (updated.numRowsAffected() == 0)
        insert(connection);
}

namespace {

// The literals and markers of a VALUES list, split at the commas outside quotes.
QStringList valueItems(const QString &list)
{
    QStringList items;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (c == QLatin1Char('\'')) {
            // Inside a literal two quotes stand for one. Both are copied and passed over together,
            // so the literal stays open: the list 'D''AGUA, 5L', ? gives the two items 'D''AGUA,
            // 5L' and ?.
            if (quoted && i + 1 < list.size() && list.at(i + 1) == QLatin1Char('\'')) {
                current += c;
                current += c;
                ++i;
                continue;
            }
            quoted = !quoted;
        }
        if (c == QLatin1Char(',') && !quoted) {
            items << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    items << current.trimmed();
    return items;
}

// A literal of the tests' statements as the value it stands for.
QVariant literalValue(const QString &item)
{
    // Text is recognised first, so '10' stays text while 10 becomes a number. 'D''AGUA' becomes
    // D'AGUA.
    if (item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\'')))
        return item.mid(1, item.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    if (item.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return QVariant();
    // Whole numbers are tried before decimals: 10 becomes an integer, while 10.5 fails that
    // reading and becomes a double.
    bool whole = false;
    const qlonglong number = item.toLongLong(&whole);
    if (whole)
        return number;
    return item.toDouble();
}

} // namespace

void execStatement(db::Connection &connection, const QString &statement,
                   const QVariantList &params)
{
    // Captures the table, the columns, the values and the one MATCHING column. A statement with
    // two MATCHING columns does not fit the pattern and goes to the database as it stands.
    static const QRegularExpression upsert(
        QStringLiteral("^\\s*update\\s+or\\s+insert\\s+into\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*"
                       "values\\s*\\((.*)\\)\\s*matching\\s*\\(\\s*(\\w+)\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption
            | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = upsert.match(statement);
    if (!match.hasMatch()) {
        db::exec(connection, statement, params);
        return;
    }
    const QStringList columns = match.captured(2).split(QLatin1Char(','));
    const QStringList items = valueItems(match.captured(3));
    if (columns.size() != items.size())
        throw db::Error(QStringLiteral("Columns and values differ in number: ") + statement);
    Row row(match.captured(1));
    const QString key = match.captured(4);
    // Counts the markers alone, so literals use up no parameter: (?, 0, ?) takes parameters 0 and
    // 1 for the first and third columns.
    qsizetype next = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString &item = items.at(i);
        row.set(columns.at(i).trimmed(),
                item == QLatin1String("?") ? params.value(next++) : literalValue(item));
    }
    row.upsert(connection, key);
}

Row product(const QString &code, const QString &name)
{
    return Row(QStringLiteral("C000025"))
        .set(QStringLiteral("CODIGO"), code)
        .set(QStringLiteral("PRODUTO"), name)
        .set(QStringLiteral("UNIDADE"), QStringLiteral("UN"))
        .set(QStringLiteral("INVERTE_PRECO_QTD"), 0);
}

void setBalance(db::Connection &connection, const QString &product, double balance)
{
    db::exec(connection, QStringLiteral("delete from C000100 where CODPRODUTO = ?"), {product});
    // ENTRADAS and SAIDAS are 0, so the opening and current balances must be equal: 25 + 0 - 0 =
    // 25.
    db::exec(connection,
             QStringLiteral("insert into C000100 (CODPRODUTO, ESTOQUE_INICIAL, ENTRADAS, SAIDAS,"
                            " ESTOQUE_ATUAL) values (?, ?, 0, 0, ?)"),
             {product, balance, balance});
}

Row movement(const QString &code, const QString &product, int movimento, double qtde)
{
    return Row(QStringLiteral("C000032"))
        .set(QStringLiteral("CODIGO"), code)
        .set(QStringLiteral("CODPRODUTO"), product)
        .set(QStringLiteral("MOVIMENTO"), movimento)
        .set(QStringLiteral("QTDE"), qtde);
}

Row instalment(const QString &code, const QString &customer, double valor)
{
    return Row(QStringLiteral("C000049"))
        .set(QStringLiteral("CODIGO"), code)
        .set(QStringLiteral("CODCLIENTE"), customer)
        .set(QStringLiteral("VALOR_ORIGINAL"), valor)
        .set(QStringLiteral("VALOR_PAGO"), 0)
        .set(QStringLiteral("VALOR_ATUAL"), valor)
        .set(QStringLiteral("SITUACAO"), 1)
        .set(QStringLiteral("FILTRO"), 0);
}

Row sale(const QString &code, const QString &customer, double total)
{
    return Row(QStringLiteral("C000048"))
        .set(QStringLiteral("CODIGO"), code)
        .set(QStringLiteral("CODCLIENTE"), customer)
        .set(QStringLiteral("SUBTOTAL"), total)
        .set(QStringLiteral("TOTAL"), total);
}

QString joined(db::Connection &connection, const QString &select, const QString &separator,
               const QVariantList &params)
{
    // The values A, null and B give "A,B"; the order is the one the select asks for, and no rows
    // give an empty text.
    QStringList values;
    QSqlQuery q = db::exec(connection, select, params);
    while (q.next())
        if (!q.value(0).isNull())
            values << q.value(0).toString();
    return values.join(separator);
}

namespace {

// The tables of the database (no views), in capitals, in order.
QStringList tableNames(db::Connection &connection)
{
    const QString sql
        = connection.isMySql()
              ? QStringLiteral(
                  "select upper(table_name) from information_schema.tables where "
                  "table_schema = database() and table_type = 'BASE TABLE' order by 1")
              : QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where "
                               "RDB$SYSTEM_FLAG = 0 and RDB$VIEW_BLR is null order by 1");
    QStringList tables;
    QSqlQuery names = db::exec(connection, sql);
    while (names.next())
        tables << names.value(0).toString();
    return tables;
}

} // namespace

QStringList everyRow(db::Connection &connection)
{
    QStringList rows;
    for (const QString &table : tableNames(connection)) {
        if (table == QLatin1String("C000000"))
            continue;
        // Firebird's names are quoted as they stand; MariaDB's finds them in any case.
        const QString name = connection.isMySql() ? table : QStringLiteral("\"%1\"").arg(table);
        QSqlQuery q = db::exec(connection, QStringLiteral("select * from %1").arg(name));
        const int columns = q.record().count();
        while (q.next()) {
            // The table's name comes first, so equal rows of two tables stay apart and sorting
            // groups the rows by table.
            QStringList values{table};
            for (int i = 0; i < columns; ++i)
                values << q.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    // The selects ask for no order, so sorting is what makes two readings of the same data equal.
    rows.sort();
    return rows;
}

} // namespace kd::testing
