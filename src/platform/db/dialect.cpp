/*
 * Chooses SQL text by engine and, in the free functions at the end, runs it on a connection. The
 * Dialect members only compose strings and never reach the database; their results can be nested,
 * as startsWith() does with text(). The existence checks bring their names to upper case with
 * upper() and hand anyRow() one statement for each engine, of which it runs the one that fits.
 * updateReturning(), columnSize() and requiredColumns() branch on the connection themselves,
 * because their steps or results need more than a yes or no.
 */
#include "platform/db/dialect.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace kd::db {

namespace {

// The row lock at the end of a select, which must stay after the row limit.
const QRegularExpression &trailingLock()
{
    // The blanks before the lock belong to the match, so text inserted at its start still leaves
    // the lock separated. The end anchor passes over a lock inside a bracketed sub-select.
    static const QRegularExpression lock(QStringLiteral("\\s+(with\\s+lock|for\\s+update)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return lock;
}

const QRegularExpression &leadingSelect()
{
    // The word boundary keeps a longer word such as "selected" from matching.
    static const QRegularExpression select(QStringLiteral("^\\s*select\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return select;
}

} // namespace

// Only the engine is kept, not the connection, so a Dialect may outlive it. A connection that is
// not MySQL counts as Firebird.
Dialect::Dialect(const Connection &connection)
    : m_engine(connection.isMySql() ? Engine::MariaDb : Engine::Firebird)
{
}

QString Dialect::firstRows(const QString &select, int count, int skip) const
{
    // A negative count becomes 0, which asks for no rows.
    const QString rows = QString::number(qMax(count, 0));
    if (m_engine == Engine::Firebird) {
        // Firebird's limit goes right after the select word: "select a from t" with count 10 and
        // skip 20 becomes "select first 10 skip 20 a from t". Text that does not begin with select
        // comes back unchanged.
        const QRegularExpressionMatch head = leadingSelect().match(select);
        if (!head.hasMatch())
            return select;
        QString limit = QStringLiteral(" first ") + rows;
        if (skip > 0)
            limit += QStringLiteral(" skip ") + QString::number(skip);
        QString limited = select;
        limited.insert(head.capturedEnd(), limit);
        return limited;
    }
    QString limit = QStringLiteral(" limit ") + rows;
    if (skip > 0)
        limit += QStringLiteral(" offset ") + QString::number(skip);
    // With count 5, "select a from t for update" becomes "select a from t limit 5 for update";
    // without a lock the limit simply goes at the end.
    const QRegularExpressionMatch lock = trailingLock().match(select);
    if (!lock.hasMatch())
        return select + limit;
    return select.left(lock.capturedStart()) + limit + select.mid(lock.capturedStart());
}

QString Dialect::text(const QString &parameter, int width) const
{
    // On MariaDB, or without a positive width, the marker goes in bare.
    if (m_engine == Engine::Firebird && width > 0)
        return QStringLiteral("cast(%1 as varchar(%2))").arg(parameter).arg(width);
    return parameter;
}

namespace {

// The bound text with LIKE's wildcards escaped by "!" (a backslash means different things
// by sql_mode), so that the caller binds it as typed.
QString escapedPattern(const QString &parameter)
{
    // The "!" must be doubled first; done last, it would also double the ones placed before "%"
    // and "_". A bound 50%_! becomes 50!%!_!!, which matches just those characters.
    return QStringLiteral("replace(replace(replace(%1, '!', '!!'), '%', '!%'), '_', '!_')")
        .arg(parameter);
}

} // namespace

QString Dialect::startsWith(const QString &expression, const QString &parameter, int width) const
{
    // STARTING WITH knows no wildcards, so nothing is escaped here, and the width matters on this
    // branch only.
    if (m_engine == Engine::Firebird)
        return QStringLiteral("%1 starting with %2").arg(expression, text(parameter, width));
    // One arg() call fills both places, so text already inserted is not searched for place markers
    // again. The lone "%" has no digit after it and stays as LIKE's wildcard.
    return QStringLiteral("%1 like concat(%2, '%') escape '!'")
        .arg(expression, escapedPattern(parameter));
}

QString Dialect::contains(const QString &expression, const QString &parameter) const
{
    if (m_engine == Engine::Firebird)
        return QStringLiteral("%1 containing %2").arg(expression, parameter);
    // The outer wildcards are joined on after the escaping, so they alone match a run of
    // characters.
    return QStringLiteral("%1 like concat('%', %2, '%') escape '!'")
        .arg(expression, escapedPattern(parameter));
}

QString Dialect::caseless(const QString &column) const
{
    if (m_engine == Engine::Firebird)
        return QStringLiteral("upper(%1)").arg(column);
    return column;
}

QString Dialect::millisecondsBetween(const QString &from, const QString &to) const
{
    if (m_engine == Engine::Firebird)
        return QStringLiteral("datediff(millisecond from %1 to %2)").arg(from, to);
    // TIMESTAMPDIFF has no millisecond unit, so microseconds are divided; div drops the remainder,
    // and 1999 microseconds give 1.
    return QStringLiteral("(timestampdiff(microsecond, %1, %2) div 1000)").arg(from, to);
}

QString Dialect::addDays(const QString &expression, const QString &days) const
{
    // DATEADD takes the number of days before the date, hence the swapped arguments.
    if (m_engine == Engine::Firebird)
        return QStringLiteral("dateadd(day, %1, %2)").arg(days, expression);
    return QStringLiteral("date_add(%1, interval %2 day)").arg(expression, days);
}

QString Dialect::cast(const QString &expression, Type type, int width) const
{
    const bool firebird = m_engine == Engine::Firebird;
    QString name;
    // The width counts for Text only, and Text needs it: left at 0 it is raised to 1, which casts
    // to a single character.
    switch (type) {
    case Type::Text:
        // MariaDB casts to CHAR only, which keeps the text as it is (no padding).
        name = QStringLiteral("%1(%2)")
                   .arg(firebird ? QStringLiteral("varchar") : QStringLiteral("char"))
                   .arg(qMax(width, 1));
        break;
    case Type::Integer:
        name = firebird ? QStringLiteral("integer") : QStringLiteral("signed");
        break;
    case Type::Double:
        name = firebird ? QStringLiteral("double precision") : QStringLiteral("double");
        break;
    case Type::Date:
        name = QStringLiteral("date");
        break;
    // MariaDB keeps the milliseconds of a time only when asked, as its columns do.
    case Type::Time:
        name = firebird ? QStringLiteral("time") : QStringLiteral("time(3)");
        break;
    case Type::Timestamp:
        name = firebird ? QStringLiteral("timestamp") : QStringLiteral("datetime(3)");
        break;
    }
    return QStringLiteral("cast(%1 as %2)").arg(expression, name);
}

QString Dialect::same(const QString &a, const QString &b) const
{
    // A plain "=" gives NULL as soon as one side is NULL, so a pair of NULLs would not match. Both
    // operators here answer only true or false.
    if (m_engine == Engine::Firebird)
        return QStringLiteral("%1 is not distinct from %2").arg(a, b);
    return QStringLiteral("%1 <=> %2").arg(a, b);
}

QString Dialect::nextValue(const QString &sequence) const
{
    // Both engines take the standard form.
    return QStringLiteral("next value for %1").arg(sequence);
}

QString Dialect::nextValueQuery(const QString &sequence) const
{
    // The select needs a source of exactly one row, so that one call takes one value from the
    // sequence: rdb$database holds a single row, and dual stands for one.
    return QStringLiteral("select %1 from %2")
        .arg(nextValue(sequence), m_engine == Engine::Firebird ? QStringLiteral("rdb$database")
                                                               : QStringLiteral("dual"));
}

QString Dialect::locking(const QString &select) const
{
    // The clause goes at the very end in a form trailingLock() recognises, so firstRows() may be
    // applied before or after locking() with the same result.
    return select
           + (m_engine == Engine::Firebird ? QStringLiteral(" with lock")
                                           : QStringLiteral(" for update"));
}

QString Dialect::limited(const QString &statement, int count) const
{
    // arg() works on the bracketed suffix alone, so a "%1" inside the statement is left as it is.
    // With count 100 the text ends in "rows 100" or "limit 100".
    return statement
           + (m_engine == Engine::Firebird ? QStringLiteral(" rows %1")
                                           : QStringLiteral(" limit %1"))
                 .arg(count);
}

namespace {

// The names are bound to the "?" markers by position, so both statements must have the same
// markers in the same order.
bool anyRow(Connection &connection, const QString &firebird, const QString &mariaDb,
            const QVariantList &names)
{
    return db::scalar(connection, connection.isMySql() ? mariaDb : firebird, names).toInt() > 0;
}

// Firebird stores unquoted names in upper case, so its catalogue columns are compared with these
// values directly; the MariaDB statements put upper() around the catalogue's side too.
QVariantList upper(std::initializer_list<QString> names)
{
    QVariantList values;
    for (const QString &name : names)
        values << name.trimmed().toUpper();
    return values;
}

} // namespace

// With the expression "n + 1" and 41 stored, the row gets 42 and 42 is answered. Markers in the
// expression come before those of the condition, and params must follow that order.
QVariant updateReturning(Connection &connection, const QString &table, const QString &column,
                         const QString &expression, const QString &where,
                         const QVariantList &params)
{
    if (connection.isFirebird()) {
        // Firebird 3 answers one row, NULL when no row matched.
        const QVariant stored = db::scalar(
            connection,
            QStringLiteral("update %1 set %2 = %3 where %4 returning %2")
                .arg(table, column, expression, where),
            params);
        // A typed NULL becomes an invalid QVariant, so that both engines report a missing row
        // alike. An expression that yields NULL reads the same way.
        return stored.isNull() ? QVariant() : stored;
    }
    // Given an argument, last_insert_id() returns it and remembers it for this connection, so the
    // later read must use the same connection and is not disturbed by updates on others.
    QSqlQuery update = db::exec(connection,
                                QStringLiteral("update %1 set %2 = last_insert_id(%3) where %4")
                                    .arg(table, column, expression, where),
                                params);
    // This check must precede the read: when no row was updated, last_insert_id() still holds the
    // value of an earlier statement.
    if (update.numRowsAffected() <= 0)
        return {};
    return db::scalar(connection, QStringLiteral("select last_insert_id()"));
}

// Views count as well, since both catalogues list them among the tables.
bool tableExists(Connection &connection, const QString &table)
{
    return anyRow(connection,
                  QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = ?"),
                  QStringLiteral("select count(*) from information_schema.tables where "
                                 "table_schema = database() and upper(table_name) = ?"),
                  upper({table}));
}

bool columnExists(Connection &connection, const QString &table, const QString &column)
{
    return anyRow(connection,
                  QStringLiteral("select count(*) from rdb$relation_fields where "
                                 "rdb$relation_name = ? and rdb$field_name = ?"),
                  QStringLiteral("select count(*) from information_schema.columns where "
                                 "table_schema = database() and upper(table_name) = ? and "
                                 "upper(column_name) = ?"),
                  upper({table, column}));
}

// The statistics view has one row for each column of an index, so the count can exceed 1. MariaDB
// index names are unique only within a table, so a match on any table of the current database
// answers true.
bool indexExists(Connection &connection, const QString &index)
{
    return anyRow(connection,
                  QStringLiteral("select count(*) from rdb$indices where rdb$index_name = ?"),
                  QStringLiteral("select count(*) from information_schema.statistics where "
                                 "table_schema = database() and upper(index_name) = ?"),
                  upper({index}));
}

// Limiting the MariaDB search to database() keeps a trigger of the same name in another schema
// from counting.
bool triggerExists(Connection &connection, const QString &trigger)
{
    return anyRow(connection,
                  QStringLiteral("select count(*) from rdb$triggers where rdb$trigger_name = ?"),
                  QStringLiteral("select count(*) from information_schema.triggers where "
                                 "trigger_schema = database() and upper(trigger_name) = ?"),
                  upper({trigger}));
}

int columnSize(Connection &connection, const QString &table, const QString &column)
{
    // Firebird keeps a column's type in the rdb$fields row that rdb$field_source names, hence the
    // join. A NULL length, as a number column has, turns into 0 through toInt().
    const QString sql = connection.isMySql()
                            ? QStringLiteral("select character_maximum_length from "
                                             "information_schema.columns where table_schema = "
                                             "database() and upper(table_name) = ? and "
                                             "upper(column_name) = ?")
                            : QStringLiteral("select f.rdb$character_length from "
                                             "rdb$relation_fields r join rdb$fields f on "
                                             "f.rdb$field_name = r.rdb$field_source where "
                                             "r.rdb$relation_name = ? and r.rdb$field_name = ?");
    return db::scalar(connection, sql, upper({table, column})).toInt();
}

// Both branches list the columns in table order and apply the same test: NULL refused, no default,
// not computed.
std::vector<RequiredColumn> requiredColumns(Connection &connection, const QString &table)
{
    using Kind = RequiredColumn::Kind;
    std::vector<RequiredColumn> out;
    if (connection.isMySql()) {
        // Auto-increment columns are left out because the server fills them. The coalesce lets
        // NULL and an empty generation expression both mean that the column is not generated.
        QSqlQuery q = db::exec(
            connection,
            QStringLiteral("select upper(column_name), data_type from information_schema.columns "
                           "where table_schema = database() and upper(table_name) = ? and "
                           "is_nullable = 'NO' and column_default is null and "
                           "coalesce(generation_expression, '') = '' and extra not like "
                           "'%auto_increment%' "
                           "order by ordinal_position"),
            upper({table}));
        while (q.next()) {
            const QString type = q.value(1).toString().toLower();
            // Types not named below, such as int or decimal, stay Number. Text types match on part
            // of the name, which takes in varchar and longtext; date and time are compared whole,
            // or datetime would pass for a date.
            Kind kind = Kind::Number;
            if (type.contains(QLatin1String("char")) || type.contains(QLatin1String("text"))
                || type.contains(QLatin1String("blob")))
                kind = Kind::Text;
            else if (type == QLatin1String("date"))
                kind = Kind::Date;
            else if (type == QLatin1String("time"))
                kind = Kind::Time;
            else if (type == QLatin1String("datetime") || type == QLatin1String("timestamp"))
                kind = Kind::Timestamp;
            out.push_back({q.value(0).toString(), kind});
        }
        return out;
    }
    // The NOT NULL flag and the default can sit on the column or on its domain, so both are read:
    // the column's flag comes first, then the domain's, then 0 for nullable. trim() removes the
    // blanks that pad catalogue names.
    QSqlQuery q = db::exec(
        connection,
        QStringLiteral("select trim(rf.rdb$field_name), f.rdb$field_type from rdb$relation_fields "
                       "rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source where "
                       "rf.rdb$relation_name = ? and coalesce(rf.rdb$null_flag, f.rdb$null_flag, "
                       "0) = 1 and rf.rdb$default_source is null and f.rdb$default_source is "
                       "null and f.rdb$computed_blr is null order by rf.rdb$field_position"),
        upper({table}));
    while (q.next()) {
        // The engine's own type numbers: CHAR, VARCHAR, BLOB; DATE; TIME; TIMESTAMP.
        const int type = q.value(1).toInt();
        // As in the other branch, a type that is not listed stays Number.
        Kind kind = Kind::Number;
        if (type == 14 || type == 37 || type == 261)
            kind = Kind::Text;
        else if (type == 12)
            kind = Kind::Date;
        else if (type == 13)
            kind = Kind::Time;
        else if (type == 35)
            kind = Kind::Timestamp;
        out.push_back({q.value(0).toString(), kind});
    }
    return out;
}

} // namespace kd::db
