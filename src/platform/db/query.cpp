/*
 * Turns SQL text and a set of values into an executed query. Each call follows one path: prepare()
 * checks the connection and compiles the text, a bindAndExec variant attaches the values, and
 * run() executes and turns a driver failure into an Error. exec(), execNamed(), the scalar pair
 * and insertRow() are layers over that path, so their failures surface the same way. No state is
 * kept between calls; the QSqlQuery carries the statement and its result to the caller.
 */
#include "platform/db/query.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>

namespace kd::db {

namespace {

// The "?" marks of a statement, outside quoted texts, quoted names and comments.
qsizetype placeholders(const QString &sql)
{
    qsizetype marks = 0;
    const qsizetype n = sql.size();
    // Trace: "select '?' from T where A = ? -- ?" gives 1, since the first mark is skipped with
    // its quotes and the last with its comment.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        // Skips to the closing quote of the same kind. A doubled quote needs no case of its own:
        // in 'it''s' the first text ends at the second quote and the third opens another.
        if (c == u'\'' || c == u'"') {
            for (++i; i < n && sql.at(i) != c; ++i) {
            }
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == u'?') {
            ++marks;
        }
    }
    return marks;
}

void run(QSqlQuery &query)
{
    if (!query.exec())
        throw Error::fromSql(query.lastError(), query.lastQuery());
}

} // namespace

QSqlQuery prepare(Connection &connection, const QString &sql)
{
    // Comes before isOpen(), so the check judges the connection as recovery left it.
    connection.recoverIfLost();
    if (!connection.isOpen())
        throw Error(QStringLiteral("Connection %1 is not open").arg(connection.label()));
    QSqlQuery query(connection.sql());
    // Qt wants this set before the statement is prepared. The result can then be walked with
    // next() but not backwards, which spares the driver from caching rows.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw Error::fromSql(query.lastError(), sql);
    return query;
}

void bindAndExec(QSqlQuery &query, const QVariantList &params)
{
    // A mark left without its value would reach the engine unbound and store what the
    // driver's buffer happens to hold.
    const qsizetype marks = placeholders(query.lastQuery());
    // Two marks with one value throws here, before anything is bound or executed.
    if (params.size() < marks)
        throw Error(QStringLiteral("%1 valores para %2 parâmetros: %3")
                        .arg(params.size())
                        .arg(marks)
                        .arg(query.lastQuery()));
    for (qsizetype i = 0; i < params.size(); ++i)
        query.bindValue(int(i), params.at(i));
    run(query);
}

void bindAndExecNamed(QSqlQuery &query, const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const QString &name = it.key();
        // Qt looks a named value up with its colon, so the keys "ID" and ":ID" both bind to :ID.
        query.bindValue(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name,
                        it.value());
    }
    run(query);
}

QSqlQuery exec(Connection &connection, const QString &sql, const QVariantList &params)
{
    QSqlQuery query = prepare(connection, sql);
    bindAndExec(query, params);
    // The query stands before its first row, so a caller reading a SELECT must call next() first.
    return query;
}

QSqlQuery execNamed(Connection &connection, const QString &sql, const QVariantMap &params)
{
    QSqlQuery query = prepare(connection, sql);
    bindAndExecNamed(query, params);
    return query;
}

QVariant scalar(Connection &connection, const QString &sql, const QVariantList &params)
{
    QSqlQuery query = exec(connection, sql, params);
    // next() also moves onto the first row, without which value(0) would have nothing to read.
    // Further rows are ignored.
    return query.next() ? query.value(0) : QVariant();
}

QVariant scalarNamed(Connection &connection, const QString &sql, const QVariantMap &params)
{
    QSqlQuery query = execNamed(connection, sql, params);
    return query.next() ? query.value(0) : QVariant();
}

QSqlQuery insertRow(Connection &connection, const QString &table, const QVariantMap &columns)
{
    // Names cannot be bound as values, so each is checked before joining the text: "NOME_2"
    // passes, "2NOME" and "A B" throw.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    QStringList names;
    QStringList marks;
    QVariantList values;
    // One pass fills the three lists, so the nth name, mark and value belong together. The map
    // iterates in key order: {B: 2, A: 1} gives "(A,B) values (?,?)" with the values 1, 2.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        if (!plain.match(it.key()).hasMatch())
            throw Error(QStringLiteral("Coluna inválida: %1").arg(it.key()));
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    return exec(connection,
                QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                values);
}

} // namespace kd::db
