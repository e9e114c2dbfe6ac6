/*
 * Builds SQL text for tables, columns, keys and indexes in either engine's spelling; nothing here
 * runs a statement. Column types come from one place, columnType, so creating, adding and widening
 * a column agree on its type. Constraint and index names come from objectName, which depends only
 * on its arguments and so gives the same name on every run.
 */
#include "frame/schema/ddl.h"

#include "frame/schema/indexes.h"

namespace kd::schema {

namespace {

constexpr int kMaxNameLength = 31; // Firebird 3 identifiers

QString toQString(std::string_view s)
{
    // The length is passed along because a string_view need not end in a zero byte.
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

QString quotedList(const QStringList &names, Dialect dialect)
{
    QStringList q;
    for (const QString &n : names)
        q << quoted(n, dialect);
    return q.join(QStringLiteral(", "));
}

// FNV-1a: qHash is seeded per process, and names must not change between runs.
quint32 stableHash(const QString &text)
{
    // Works on UTF-16 units and wraps at 32 bits. Changing the constants or the order of the steps
    // would give long names a different ending from those already in existing databases.
    quint32 h = 2166136261u;
    for (QChar c : text) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

// The caller decides on NOT NULL, since the same column may be created with it in a new table and
// without it in an existing one.
QString columnDefinition(const Column &column, Dialect dialect, bool notNull)
{
    QString d = quoted(toQString(column.name), dialect) + QLatin1Char(' ')
                + columnType(column, dialect);
    if (notNull)
        d += QStringLiteral(" NOT NULL");
    return d;
}

} // namespace

QString columnType(const Column &column, Dialect dialect)
{
    const bool fb = dialect == Dialect::Firebird;
    switch (column.type) {
    case ColumnType::Text:
        return QStringLiteral("VARCHAR(%1)").arg(column.length);
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case ColumnType::SmallInt:
        return QStringLiteral("SMALLINT");
    case ColumnType::Float:
        // A Float with a precision is an exact numeric, and one without is a binary double.
        // Precision 3 and scale 2 give NUMERIC(3,2) on Firebird and DECIMAL(5,2) on MariaDB.
        if (column.precision > 0) {
            return QStringLiteral("%1(%2,%3)")
                .arg(fb ? QStringLiteral("NUMERIC") : QStringLiteral("DECIMAL"))
                .arg(storedPrecision(column, dialect))
                .arg(column.scale);
        }
        return fb ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("DOUBLE");
    case ColumnType::DateTime:
        return fb ? QStringLiteral("TIMESTAMP")
                  : QStringLiteral("DATETIME(%1)").arg(fractionDigits(column, dialect));
    case ColumnType::Date:
        return QStringLiteral("DATE");
    case ColumnType::Time:
        return fb ? QStringLiteral("TIME")
                  : QStringLiteral("TIME(%1)").arg(fractionDigits(column, dialect));
    case ColumnType::Blob:
        return fb ? QStringLiteral("BLOB SUB_TYPE 0") : QStringLiteral("LONGBLOB");
    case ColumnType::Memo:
        return fb ? QStringLiteral("BLOB SUB_TYPE TEXT") : QStringLiteral("LONGTEXT");
    }
    return {};
}

int storedPrecision(const Column &column, Dialect dialect)
{
    if (column.type != ColumnType::Float || column.precision <= 0)
        return 0;
    if (dialect == Dialect::Firebird)
        return column.precision;
    constexpr int kSmallIntDigits = 5;
    constexpr int kIntegerDigits = 10;
    // Only the total of digits grows; the scale stays as listed. On MariaDB a precision of 4
    // becomes 5, 9 becomes 10, and 10 or more is kept.
    if (column.precision <= 4)
        return kSmallIntDigits;
    if (column.precision <= 9)
        return kIntegerDigits;
    return column.precision;
}

int fractionDigits(const Column &column, Dialect dialect)
{
    if (column.type != ColumnType::DateTime && column.type != ColumnType::Time)
        return 0;
    return dialect == Dialect::Firebird ? 4 : 3;
}

bool hasEnforcedKey(const Table &table)
{
    // The waiver is looked up by exact, case-sensitive name, so the catalogue and the waiver list
    // must spell a table alike.
    return findKeyWaiver(table.name) == nullptr;
}

QString createTableStatement(const Table &table, Dialect dialect)
{
    const QString name = toQString(table.name);
    const bool enforced = hasEnforcedKey(table);
    QStringList parts;
    QStringList key;
    for (const Column &c : table.columns) {
        // In a waived table the listed key columns stay out of the constraint and are NOT NULL
        // only if they are also marked required.
        const bool isKey = enforced && c.key;
        parts << columnDefinition(c, dialect, isKey || c.required);
        if (isKey)
            key << toQString(c.name);
    }
    // Without key columns the constraint is left out altogether, as an empty column list isn't
    // valid SQL. For C000025 the name comes out as PK_C000025.
    if (!key.isEmpty()) {
        parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)")
                     .arg(quoted(objectName(QStringLiteral("PK"), name, {}), dialect),
                          quotedList(key, dialect));
    }
    QString sql = QStringLiteral("CREATE TABLE %1 (%2)")
                      .arg(quoted(name, dialect), parts.join(QStringLiteral(", ")));
    // Names the engine and character set outright, so that the table doesn't depend on the
    // server's defaults; InnoDB gives it transactions and enforced foreign keys.
    if (dialect == Dialect::MariaDb)
        sql += QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
    return sql;
}

QString addColumnsStatement(const QString &table, const QList<const Column *> &columns,
                            Dialect dialect)
{
    // The list must not be empty: with no columns the statement would end after the table name and
    // the engine would refuse it.
    QStringList adds;
    for (const Column *c : columns) {
        adds << (dialect == Dialect::MariaDb ? QStringLiteral("ADD COLUMN ")
                                             : QStringLiteral("ADD "))
                    + columnDefinition(*c, dialect, false);
    }
    return QStringLiteral("ALTER TABLE %1 %2")
        .arg(quoted(table, dialect), adds.join(QStringLiteral(", ")));
}

QString widenColumnsStatement(const QString &table, const QList<WidenedColumn> &columns,
                              Dialect dialect)
{
    QStringList changes;
    for (const WidenedColumn &c : columns) {
        const QString type = columnType(*c.wanted, dialect);
        // Firebird's TYPE clause leaves the nullability as it is, but MariaDB's MODIFY restates
        // the whole column, and leaving out NOT NULL there would make the column nullable.
        changes
            << (dialect == Dialect::Firebird
                    ? QStringLiteral("ALTER COLUMN %1 TYPE %2").arg(quoted(c.name, dialect), type)
                    : QStringLiteral("MODIFY COLUMN %1 %2%3")
                          .arg(quoted(c.name, dialect), type,
                               c.notNull ? QStringLiteral(" NOT NULL") : QString()));
    }
    return QStringLiteral("ALTER TABLE %1 %2")
        .arg(quoted(table, dialect), changes.join(QStringLiteral(", ")));
}

QString createIndexStatement(const QString &table, const QStringList &columns, Dialect dialect)
{
    // The index name uses the upper-case table name while ON keeps the stored spelling, so a table
    // stored in lower case still gets the same index name. Column order counts: DATA, CODIGO gives
    // IX_C000051_DATA_CODIGO.
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(quoted(objectName(QStringLiteral("IX"), table.toUpper(), columns), dialect),
             quoted(table, dialect), quotedList(columns, dialect));
}

QString upperIndexName(const QString &table, const QString &column)
{
    // The prefix differs from the plain index's because a column may have both: IX_C000007_NOME
    // and IXU_C000007_NOME.
    return objectName(QStringLiteral("IXU"), table.toUpper(), {column.toUpper()});
}

QString createUpperIndexStatement(const QString &table, const QString &column)
{
    return QStringLiteral("CREATE INDEX %1 ON %2 COMPUTED BY (UPPER(%3))")
        .arg(quoted(upperIndexName(table, column), Dialect::Firebird),
             quoted(table, Dialect::Firebird), quoted(column, Dialect::Firebird));
}

QString uniqueKeyStatement(const QString &table, const QString &column, Dialect dialect)
{
    // The engine refuses this constraint when the column already holds repeated values, so the
    // caller must be ready for it to fail.
    return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 UNIQUE (%3)")
        .arg(quoted(table, dialect),
             quoted(objectName(QStringLiteral("UQ"), table.toUpper(), {column}), dialect),
             quoted(column, dialect));
}

QString foreignKeyStatement(const ForeignKey &key, const QString &table,
                            const QString &referencedTable, Dialect dialect)
{
    // The constraint is named after the referencing table and column only, so a second foreign key
    // on the same column would get the same name.
    const QString column = toQString(key.column);
    return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) REFERENCES %4 (%5)")
        .arg(quoted(table, dialect),
             quoted(objectName(QStringLiteral("FK"), table.toUpper(), {column}), dialect),
             quoted(column, dialect), quoted(referencedTable, dialect),
             quoted(toQString(key.referencedColumn), dialect));
}

QString objectName(const QString &prefix, const QString &table, const QStringList &columns)
{
    QStringList parts{prefix, table};
    parts << columns;
    const QString full = parts.join(QLatin1Char('_'));
    // IX_SINTEGRA_SAIDA_ITEM_TERMINAL has exactly 31 characters and stays whole.
    // IX_SINTEGRA_ENTRADA_ITEM_TERMINAL has 33, so it is cut to its first 22,
    // IX_SINTEGRA_ENTRADA_IT, plus an underscore and eight hex digits. The hash is taken over the
    // full name, which tells apart long names that begin alike.
    if (full.size() <= kMaxNameLength)
        return full;
    const QString hash
        = QStringLiteral("%1").arg(stableHash(full), 8, 16, QLatin1Char('0')).toUpper();
    return full.left(kMaxNameLength - hash.size() - 1) + QLatin1Char('_') + hash;
}

} // namespace kd::schema
