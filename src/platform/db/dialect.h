#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

namespace kd::db {

class Connection;

// The few pieces of SQL that Firebird and MariaDB write differently, each answered by the
// engine of the connection it was made from, so that a statement is written once and runs on
// both. Values still travel as bound parameters: a piece only places the parameter's marker
// (`?` or `:name`) given to it.
class Dialect
{
public:
    enum class Engine {
        Firebird,
        MariaDb,
    };

    // The types a value is cast to in a statement (a column of a union, a typed NULL).
    enum class Type {
        Text, // up to a width
        Integer,
        Double,
        Date,
        Time,
        Timestamp,
    };

    explicit Dialect(const Connection &connection);
    explicit Dialect(Engine engine)
        : m_engine(engine)
    {
    }

    Engine engine() const { return m_engine; }

    // The select limited to its first `count` rows, after skipping `skip` (for "rows n to m":
    // skip n - 1, count m - n + 1). `select` is a whole statement (or a sub-select without
    // its brackets) starting with "select"; a trailing row lock stays last.
    QString firstRows(const QString &select, int count, int skip = 0) const;

    // `expression` begins with the text of `parameter`, compared character by character:
    // "%" and "_" in the bound text are plain characters on both engines. A width casts the
    // parameter to a text that wide on Firebird, which otherwise takes the width of the
    // column it is compared with and refuses a longer text.
    QString startsWith(const QString &expression, const QString &parameter, int width = 0) const;
    // `expression` holds the text of `parameter` anywhere, in either case (Firebird
    // CONTAINING; MariaDB's collations compare without case), its wildcards plain characters.
    QString contains(const QString &expression, const QString &parameter) const;
    // A parameter that holds text up to `width` characters whatever it is compared with (a
    // LIKE pattern longer than the column).
    QString text(const QString &parameter, int width) const;

    // A text column compared without regard to case so that its index serves: upper(column)
    // on Firebird (the catalogue indexes it so), the bare column on MariaDB, whose collations
    // compare without case. The other side is upper case.
    QString caseless(const QString &column) const;

    // The whole milliseconds from one timestamp to another, as a BIGINT.
    QString millisecondsBetween(const QString &from, const QString &to) const;

    // The date or timestamp `expression` moved on by the whole number of days `days`.
    QString addDays(const QString &expression, const QString &days) const;

    // `expression` as a value of the type, in each engine's own name for it.
    QString cast(const QString &expression, Type type, int width = 0) const;

    // a = b where two NULLs are equal too.
    QString same(const QString &a, const QString &b) const;

    // The next value of a sequence the schema creates (Firebird generator, MariaDB sequence),
    // as an expression, and as a statement of one row and one column.
    QString nextValue(const QString &sequence) const;
    QString nextValueQuery(const QString &sequence) const;

    // The select with the rows it reads locked against other writers until the transaction
    // ends (Firebird WITH LOCK, MariaDB FOR UPDATE).
    QString locking(const QString &select) const;

    // An UPDATE or DELETE `statement` that changes at most `count` of the rows it names
    // (Firebird ROWS, MariaDB LIMIT).
    QString limited(const QString &statement, int count) const;

private:
    Engine m_engine;
};

// Sets the integer `column` of the rows `where` selects (with its `params`) to `expression`
// and answers the value stored, in the same statement's atomic step: Firebird's RETURNING,
// MariaDB's last_insert_id(expression). Invalid when no row matched; meant for one row.
QVariant updateReturning(Connection &connection, const QString &table, const QString &column,
                         const QString &expression, const QString &where,
                         const QVariantList &params);

// Catalogue questions, answered from RDB$ tables or information_schema. Names are compared
// without regard to case (MariaDB keeps the case they were created in).
bool tableExists(Connection &connection, const QString &table);
bool columnExists(Connection &connection, const QString &table, const QString &column);
bool indexExists(Connection &connection, const QString &index);
bool triggerExists(Connection &connection, const QString &trigger);
// The characters a text column holds; 0 for a column that is not there or holds no text.
int columnSize(Connection &connection, const QString &table, const QString &column);

// A column that refuses NULL and has no default (nor is computed), with the kind of value
// it holds.
struct RequiredColumn
{
    enum class Kind {
        Text,
        Date,
        Time,
        Timestamp,
        Number,
    };
    QString name; // upper case
    Kind kind;
};
std::vector<RequiredColumn> requiredColumns(Connection &connection, const QString &table);

} // namespace kd::db
