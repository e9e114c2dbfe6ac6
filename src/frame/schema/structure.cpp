/*
 * Reads the system catalog of an open database into a DatabaseStructure, so that callers can ask
 * what tables, columns, indexes, keys, triggers and procedures exist. Each engine has its own set
 * of queries, and readStructure walks their results with the same loops, turning to an engine's
 * own reader for the column details. Tables are read first because the later rows attach to them,
 * and indexes before constraints because a key takes its columns from its index. Names are
 * compared without regard to case, and a failed query throws, so no partial structure is returned.
 */
#include "frame/schema/structure.h"

#include "frame/schema/schemaerror.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kd::schema {

namespace {

// Runs a query and leaves it before its first row, so the caller starts with next(). The error
// carries both the driver's message and the statement.
QSqlQuery select(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // Set before exec, as Qt asks. The rows can then be walked once, from first to last.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw SchemaError(q.lastError().text(), sql);
    return q;
}

// A null comes out as an empty text, which readStructure relies on for index rows that have no
// column.
QString upperText(const QVariant &v)
{
    return v.toString().trimmed().toUpper();
}

// Reads the current row by position, so it is tied to the order of the SELECT list in
// firebirdQueries. Firebird stores NUMERIC as a scaled integer: NUMERIC(18,4) arrives as type 16
// with scale -4 and leaves as Float with precision 18 and scale 4.
ExistingColumn firebirdColumn(const QSqlQuery &q)
{
    // RDB$FIELD_TYPE codes of the Firebird system tables.
    enum : int {
        SmallIntType = 7,
        IntegerType = 8,
        FloatType = 10,
        DateType = 12,
        TimeType = 13,
        CharType = 14,
        BigIntType = 16,
        DoubleType = 27,
        TimestampType = 35,
        VarCharType = 37,
        BlobType = 261,
    };
    // Firebird's timestamps and times keep 1/10,000 of a second, always.
    constexpr int kFirebirdFraction = 4;
    ExistingColumn c;
    c.name = upperText(q.value(1));
    const int type = q.value(2).toInt();
    const int subType = q.value(3).toInt();
    const int scale = -q.value(6).toInt();
    c.notNull = q.value(7).toInt() != 0;
    // Subtypes 1 and 2 mark NUMERIC and DECIMAL. Without them a NUMERIC(9,0), whose scale is 0,
    // would pass for a plain integer; the scale test catches a scaled column that carries no
    // subtype.
    const bool exact = subType == 1 || subType == 2 || scale > 0;
    switch (type) {
    case VarCharType:
    case CharType:
        c.type = ColumnType::Text;
        c.length = q.value(4).toInt();
        c.nativeType = type == CharType ? QStringLiteral("CHAR") : QStringLiteral("VARCHAR");
        break;
    case SmallIntType:
    case IntegerType:
    case BigIntType:
        if (exact) {
            // Float stands for exact decimals as well as floating point; the precision and scale
            // filled in here tell them apart.
            c.type = ColumnType::Float;
            c.precision = q.value(5).toInt();
            c.scale = scale;
            c.nativeType = QStringLiteral("NUMERIC");
        } else {
            // A BIGINT is also an Integer to the callers; nativeType keeps the difference.
            c.type = type == SmallIntType ? ColumnType::SmallInt : ColumnType::Integer;
            c.nativeType = type == SmallIntType  ? QStringLiteral("SMALLINT")
                           : type == IntegerType ? QStringLiteral("INTEGER")
                                                 : QStringLiteral("BIGINT");
        }
        break;
    case FloatType:
    case DoubleType:
        c.type = ColumnType::Float;
        c.nativeType = QStringLiteral("DOUBLE PRECISION");
        break;
    case DateType:
        c.type = ColumnType::Date;
        c.nativeType = QStringLiteral("DATE");
        break;
    case TimeType:
        c.type = ColumnType::Time;
        c.nativeType = QStringLiteral("TIME");
        c.fraction = kFirebirdFraction;
        break;
    case TimestampType:
        c.type = ColumnType::DateTime;
        c.nativeType = QStringLiteral("TIMESTAMP");
        c.fraction = kFirebirdFraction;
        break;
    case BlobType:
        // Subtype 1 is text; other subtypes are taken as binary.
        c.type = subType == 1 ? ColumnType::Memo : ColumnType::Blob;
        c.nativeType = QStringLiteral("BLOB SUB_TYPE %1").arg(subType);
        break;
    default:
        // A type not listed above does not stop the reading: it passes as a Blob, with its number
        // kept in nativeType.
        c.type = ColumnType::Blob;
        c.nativeType = QStringLiteral("TYPE %1").arg(type);
        break;
    }
    return c;
}

// The counterpart of firebirdColumn for the column order of mariaDbQueries, which differs from
// position 3 on. `type` holds the bare name, such as decimal, while nativeType keeps the full
// form, such as decimal(18,4).
ExistingColumn mariaDbColumn(const QSqlQuery &q)
{
    ExistingColumn c;
    c.name = upperText(q.value(1));
    const QString type = q.value(2).toString().toLower();
    c.nativeType = q.value(7).toString();
    c.notNull = q.value(6).toString().compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0;
    if (type == QLatin1String("varchar") || type == QLatin1String("char")) {
        c.type = ColumnType::Text;
        c.length = q.value(3).toInt();
    } else if (type == QLatin1String("smallint") || type == QLatin1String("tinyint")) {
        c.type = ColumnType::SmallInt;
    } else if (type.endsWith(QLatin1String("int"))) {
        // Takes int, mediumint and bigint. The test for smallint and tinyint must stay above it,
        // since those names end in "int" too.
        c.type = ColumnType::Integer;
    } else if (type == QLatin1String("decimal")) {
        c.type = ColumnType::Float;
        c.precision = q.value(4).toInt();
        c.scale = q.value(5).toInt();
    } else if (type == QLatin1String("double") || type == QLatin1String("float")) {
        c.type = ColumnType::Float;
    } else if (type == QLatin1String("datetime") || type == QLatin1String("timestamp")) {
        c.type = ColumnType::DateTime;
        c.fraction = q.value(8).toInt();
    } else if (type == QLatin1String("date")) {
        c.type = ColumnType::Date;
    } else if (type == QLatin1String("time")) {
        c.type = ColumnType::Time;
        c.fraction = q.value(8).toInt();
    } else if (type.endsWith(QLatin1String("text"))) {
        c.type = ColumnType::Memo;
    } else {
        // Whatever matched no test lands here, an enum as well as the blob types.
        c.type = ColumnType::Blob;
    }
    return c;
}

// readStructure reads these results by position, so both engines must return the same order. The
// exception is `columns`, where only the first two positions are shared and the rest belongs to
// the engine's own reader.
struct Queries
{
    QString tables;      // name
    QString columns;     // table, column, type..., in field order
    QString indexes;     // table, index, unique flag, column, expression; in segment order
    QString constraints; // table, constraint, type, index
    QString triggers;
    QString procedures;
    QString foreignKeyColumns; // table, constraint, column; empty: the constraint's index
};

// Catalog names may be padded with blanks, hence the TRIMs, and the system flag may be null, hence
// the COALESCE. The test on RDB$VIEW_BLR leaves views out. The last query is empty because a
// Firebird foreign key has an index of its own, which gives its columns.
Queries firebirdQueries()
{
    return {
        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS"
                       " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"),
        QStringLiteral("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME),"
                       " F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$CHARACTER_LENGTH,"
                       " F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE,"
                       " COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0)"
                       " FROM RDB$RELATION_FIELDS RF"
                       " JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
                       " JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME"
                       " WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL"
                       " ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"),
        // Expression indexes have no segments, hence the left join.
        QStringLiteral("SELECT TRIM(I.RDB$RELATION_NAME), TRIM(I.RDB$INDEX_NAME),"
                       " COALESCE(I.RDB$UNIQUE_FLAG, 0), TRIM(S.RDB$FIELD_NAME),"
                       " CAST(I.RDB$EXPRESSION_SOURCE AS VARCHAR(1024))"
                       " FROM RDB$INDICES I"
                       " LEFT JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME"
                       " WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0"
                       " ORDER BY I.RDB$RELATION_NAME, I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"),
        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$CONSTRAINT_NAME),"
                       " TRIM(RDB$CONSTRAINT_TYPE), TRIM(RDB$INDEX_NAME)"
                       " FROM RDB$RELATION_CONSTRAINTS"
                       " WHERE RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY')"),
        QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS"
                       " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
        QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES"
                       " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
        {},
    };
}

// DATABASE() keeps the reading to the connected schema. 1 - NON_UNIQUE turns the flag to the sense
// Firebird uses, and the NULL holds the place of the expression. A primary key is given the index
// name PRIMARY, so that it finds its index. Foreign keys get a query of their own because MariaDB
// may serve one with an existing index that has another name or more columns.
Queries mariaDbQueries()
{
    return {
        QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES"
                       " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE'"),
        QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH,"
                       " NUMERIC_PRECISION, NUMERIC_SCALE, IS_NULLABLE, COLUMN_TYPE,"
                       " DATETIME_PRECISION"
                       " FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()"
                       " ORDER BY TABLE_NAME, ORDINAL_POSITION"),
        QStringLiteral("SELECT TABLE_NAME, INDEX_NAME, 1 - NON_UNIQUE, COLUMN_NAME, NULL"
                       " FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()"
                       " ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"),
        QStringLiteral("SELECT TABLE_NAME, CONSTRAINT_NAME, CONSTRAINT_TYPE,"
                       " CASE WHEN CONSTRAINT_TYPE = 'PRIMARY KEY' THEN 'PRIMARY'"
                       " ELSE CONSTRAINT_NAME END"
                       " FROM information_schema.TABLE_CONSTRAINTS"
                       " WHERE CONSTRAINT_SCHEMA = DATABASE()"
                       " AND CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY')"),
        QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS"
                       " WHERE TRIGGER_SCHEMA = DATABASE()"),
        QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES"
                       " WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_TYPE = 'PROCEDURE'"),
        QStringLiteral("SELECT TABLE_NAME, CONSTRAINT_NAME, COLUMN_NAME"
                       " FROM information_schema.KEY_COLUMN_USAGE"
                       " WHERE TABLE_SCHEMA = DATABASE() AND REFERENCED_TABLE_NAME IS NOT NULL"
                       " ORDER BY TABLE_NAME, CONSTRAINT_NAME, ORDINAL_POSITION"),
    };
}

} // namespace

// The pointer leads into this table's own list and is valid while that list is unchanged.
const ExistingColumn *ExistingTable::column(const QString &name) const
{
    for (const ExistingColumn &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// The wanted columns must be the first ones of an index, in the same order: an index on (A, B, C)
// serves (A, B) but not (B, A). An expression index has no columns and so matches no named column.
bool ExistingTable::hasIndexOn(const QStringList &wanted) const
{
    for (const ExistingIndex &i : indexes) {
        if (i.columns.size() < wanted.size())
            continue;
        bool leading = true;
        for (qsizetype k = 0; k < wanted.size() && leading; ++k)
            leading = i.columns[k].compare(wanted[k], Qt::CaseInsensitive) == 0;
        if (leading)
            return true;
    }
    return false;
}

// An index over two columns does not count, since it lets either one repeat. A primary key on this
// column alone does, as its index is in the list.
bool ExistingTable::hasUniqueOn(const QString &column) const
{
    for (const ExistingIndex &i : indexes) {
        if (i.unique && i.columns.size() == 1
            && i.columns.first().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ExistingTable::hasForeignKeyOn(const QString &column) const
{
    for (const QStringList &k : foreignKeys) {
        if (k.size() == 1 && k.first().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

const ExistingIndex *ExistingTable::index(const QString &name) const
{
    for (const ExistingIndex &i : indexes) {
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    }
    return nullptr;
}

// Both UPPER(NOME) and (UPPER("NOME")) reduce to UPPERNOME and match the column NOME. The MariaDB
// query returns no expressions, so the answer there is false.
bool ExistingTable::hasUpperIndexOn(const QString &column) const
{
    // Compared without blanks, quotes and brackets, as the engine keeps the text as written.
    const auto bare = [](const QString &text) {
        QString b;
        for (QChar c : text) {
            if (!c.isSpace() && c != QLatin1Char('"') && c != QLatin1Char('(')
                && c != QLatin1Char(')'))
                b += c.toUpper();
        }
        return b;
    };
    const QString wanted = QStringLiteral("UPPER") + column.toUpper();
    for (const ExistingIndex &i : indexes) {
        if (!i.expression.isEmpty() && bare(i.expression) == wanted)
            return true;
    }
    return false;
}

// The map is keyed in capitals, while the table's `name` keeps its stored spelling.
const ExistingTable *DatabaseStructure::table(const QString &name) const
{
    auto it = tables.constFind(name.toUpper());
    return it == tables.constEnd() ? nullptr : &it.value();
}

DatabaseStructure readStructure(const QSqlDatabase &db, Dialect dialect)
{
    const Queries sql = dialect == Dialect::Firebird ? firebirdQueries() : mariaDbQueries();
    DatabaseStructure s;

    QSqlQuery q = select(db, sql.tables);
    while (q.next()) {
        ExistingTable t;
        t.name = q.value(0).toString().trimmed(); // the name as stored, for statements
        s.tables.insert(t.name.toUpper(), t);
    }

    q = select(db, sql.columns);
    while (q.next()) {
        auto it = s.tables.find(upperText(q.value(0)));
        // Rows of relations left out of the table list, such as the views in MariaDB's column
        // catalog, are passed over.
        if (it == s.tables.end())
            continue;
        it->columns << (dialect == Dialect::Firebird ? firebirdColumn(q) : mariaDbColumn(q));
    }

    q = select(db, sql.indexes);
    while (q.next()) {
        auto it = s.tables.find(upperText(q.value(0)));
        if (it == s.tables.end())
            continue;
        const QString name = upperText(q.value(1));
        // An index comes as one row per column, and a change of name starts the next one: rows
        // (IX, A) and (IX, B) make one index on A, B. This depends on the query's ORDER BY;
        // unsorted rows would split an index in pieces.
        if (it->indexes.isEmpty() || it->indexes.last().name != name) {
            it->indexes << ExistingIndex{
                name, {}, q.value(2).toInt() != 0, q.value(4).toString().trimmed()};
        }
        const QString column = upperText(q.value(3));
        // An expression index has a single row with no column, and keeps an empty list.
        if (!column.isEmpty())
            it->indexes.last().columns << column;
    }

    q = select(db, sql.constraints);
    while (q.next()) {
        auto it = s.tables.find(upperText(q.value(0)));
        if (it == s.tables.end())
            continue;
        const QString type = upperText(q.value(2));
        const QString index = upperText(q.value(3));
        QStringList columns;
        // The constraint row names its index, whose columns become those of the key. UNIQUE
        // constraints need nothing more, as their index already carries the flag.
        for (const ExistingIndex &i : it->indexes) {
            if (i.name == index)
                columns = i.columns;
        }
        if (type == QLatin1String("PRIMARY KEY")) {
            it->hasPrimaryKey = true;
            it->primaryKey = columns;
        } else if (type == QLatin1String("FOREIGN KEY") && sql.foreignKeyColumns.isEmpty()) {
            it->foreignKeys << columns;
        }
    }
    if (!sql.foreignKeyColumns.isEmpty()) {
        q = select(db, sql.foreignKeyColumns);
        QString last;
        while (q.next()) {
            auto it = s.tables.find(upperText(q.value(0)));
            if (it == s.tables.end())
                continue;
            // The table is part of the key so that constraints of the same name on two tables stay
            // apart.
            const QString key = it.key() + QLatin1Char('.') + upperText(q.value(1));
            // A new constraint opens an empty list, which the line below fills. The first row
            // always opens one, since its key holds at least a dot and `last` starts empty.
            if (key != last)
                it->foreignKeys << QStringList{};
            last = key;
            it->foreignKeys.last() << upperText(q.value(2));
        }
    }

    // Triggers and procedures are kept as plain names in capitals, without their table or body.
    q = select(db, sql.triggers);
    while (q.next())
        s.triggers << upperText(q.value(0));
    q = select(db, sql.procedures);
    while (q.next())
        s.procedures << upperText(q.value(0));
    return s;
}

} // namespace kd::schema
