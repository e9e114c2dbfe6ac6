#pragma once

// What a database holds, read from its own catalogue (Firebird system tables, MariaDB
// information_schema for the current database). Names are upper case.

#include "frame/schema/catalogue.h"
#include "frame/schema/dialect.h"

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kd::schema {

struct ExistingColumn
{
    QString name;
    ColumnType type = ColumnType::Text;
    int length = 0;    // text columns, in characters
    int precision = 0; // exact numerics; 0 for a floating-point column
    int scale = 0;
    int fraction = 0; // timestamps and times: the fraction digits of a second kept
    bool notNull = false;
    QString nativeType; // as the engine names it, for messages
};

struct ExistingIndex
{
    QString name;
    QStringList columns; // empty for an index on an expression
    bool unique = false;
    QString expression; // Firebird COMPUTED BY indexes: the expression as written
};

struct ExistingTable
{
    QString name;
    QList<ExistingColumn> columns;
    QList<ExistingIndex> indexes; // including those behind constraints
    bool hasPrimaryKey = false;
    QStringList primaryKey;
    QList<QStringList> foreignKeys; // the columns of each foreign key

    const ExistingColumn *column(const QString &name) const;
    // An index whose leading columns are `columns` (a primary key's index counts).
    bool hasIndexOn(const QStringList &columns) const;
    // A unique index (or unique constraint, or primary key) on exactly this column.
    bool hasUniqueOn(const QString &column) const;
    bool hasForeignKeyOn(const QString &column) const;
    const ExistingIndex *index(const QString &name) const;
    // An index computed by UPPER(column), whatever its name.
    bool hasUpperIndexOn(const QString &column) const;
};

struct DatabaseStructure
{
    QMap<QString, ExistingTable> tables;
    QStringList triggers;
    QStringList procedures;

    const ExistingTable *table(const QString &name) const;
};

// Throws SchemaError when the database cannot be read.
DatabaseStructure readStructure(const QSqlDatabase &db, Dialect dialect);

} // namespace kd::schema
