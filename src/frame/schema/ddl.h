#pragma once

// The statements that create the catalogue's tables, columns, keys and indexes on each engine.

#include "frame/schema/catalogue.h"
#include "frame/schema/dialect.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kd::schema {

// The column's type as the engine spells it (VARCHAR(n), NUMERIC(p,s) / DECIMAL(p,s) ...).
QString columnType(const Column &column, Dialect dialect);

// The digits an exact numeric column is created with. Firebird keeps NUMERIC(p,s) in the
// smallest whole number that holds p digits and takes any figure that whole number holds
// (NUMERIC(1,1) in a SMALLINT: -3276.8 to 3276.7); MariaDB's DECIMAL holds only what it
// declares, so below 10 digits it gets those of Firebird's SMALLINT (5) or INTEGER (10).
// 0 for a column that is not an exact numeric.
int storedPrecision(const Column &column, Dialect dialect);

// The fraction digits of a second a timestamp or time column keeps: Firebird's 1/10,000;
// milliseconds on MariaDB, whose DATETIME and TIME keep none unless asked, and which are what
// a QDateTime carries and Firebird's CURRENT_TIMESTAMP gives. 0 for other columns.
int fractionDigits(const Column &column, Dialect dialect);

// Whether the table's listed key becomes its primary key in a fresh database; false for the
// tables whose writers repeat the key value (they get a plain index instead).
bool hasEnforcedKey(const Table &table);

// CREATE TABLE with every column, NOT NULL on key and required columns, and the primary key.
QString createTableStatement(const Table &table, Dialect dialect);

// Adds columns to an existing table (named as the database stores it) in one statement; added
// columns are always nullable, since the table may hold rows.
QString addColumnsStatement(const QString &table, const QList<const Column *> &columns,
                            Dialect dialect);

// An existing column (named as the database stores it) to be given the catalogue's type.
struct WidenedColumn
{
    QString name;
    const Column *wanted;
    bool notNull;
};

// Widens existing columns of one table to the catalogue's types in one statement (a table
// is rebuilt once, not once per column), keeping their values and their NOT NULL.
QString widenColumnsStatement(const QString &table, const QList<WidenedColumn> &columns,
                              Dialect dialect);

QString createIndexStatement(const QString &table, const QStringList &columns, Dialect dialect);
// Firebird only: the index on UPPER(column) behind the case-blind prefix searches.
QString upperIndexName(const QString &table, const QString &column);
QString createUpperIndexStatement(const QString &table, const QString &column);
QString uniqueKeyStatement(const QString &table, const QString &column, Dialect dialect);
QString foreignKeyStatement(const ForeignKey &key, const QString &table,
                            const QString &referencedTable, Dialect dialect);

// A constraint or index name within Firebird's 31 characters, stable for the same input.
QString objectName(const QString &prefix, const QString &table, const QStringList &columns);

} // namespace kd::schema
