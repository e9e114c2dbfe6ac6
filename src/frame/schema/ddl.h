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

// Whether the table's listed key becomes its primary key in a fresh database; false for the
// tables whose writers repeat the key value (they get a plain index instead).
bool hasEnforcedKey(const Table &table);

// CREATE TABLE with every column, NOT NULL on key and required columns, and the primary key.
QString createTableStatement(const Table &table, Dialect dialect);

// Adds columns to an existing table (named as the database stores it) in one statement; added
// columns are always nullable, since the table may hold rows.
QString addColumnsStatement(const QString &table, const QList<const Column *> &columns,
                            Dialect dialect);

// Widens an existing text column (named as the database stores it) to the catalogue's
// length, keeping its values and its NOT NULL.
QString widenColumnStatement(const QString &table, const QString &column, const Column &wanted,
                             bool notNull, Dialect dialect);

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
