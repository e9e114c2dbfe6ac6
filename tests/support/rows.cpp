#include "support/rows.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace kd::testing {

Row::Row(const QString &table)
    : m_table(table)
{
}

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

QStringList everyRow(db::Connection &connection)
{
    QStringList tables;
    QSqlQuery names = db::exec(
        connection, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where "
                                   "RDB$SYSTEM_FLAG = 0 and RDB$VIEW_BLR is null order by 1"));
    while (names.next())
        tables << names.value(0).toString();
    QStringList rows;
    for (const QString &table : tables) {
        if (table == QLatin1String("C000000"))
            continue;
        QSqlQuery q = db::exec(connection, QStringLiteral("select * from \"%1\"").arg(table));
        const int columns = q.record().count();
        while (q.next()) {
            QStringList values{table};
            for (int i = 0; i < columns; ++i)
                values << q.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    rows.sort();
    return rows;
}

} // namespace kd::testing
