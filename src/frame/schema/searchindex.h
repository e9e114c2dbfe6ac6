#pragma once

// The "contains" searches of the large registers read an index the database keeps: for every
// row, one row per non-blank position of its text in capitals holding the few characters that
// start there. A typed text is then a prefix of some piece, which an ordinary index finds, so
// the search reads the candidate rows alone and applies its own condition to them as before;
// the rows found are the rows the plain condition finds. Triggers created by the schema
// update keep the pieces on both engines, whoever writes the row.

#include "frame/schema/dialect.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <span>

namespace kd::schema {

struct SearchIndex
{
    const char *table;      // the indexed table
    const char *textColumn; // the column searched by part
    const char *pieces;     // the table of its pieces
};

// Characters in each piece: a longer typed text is looked up by its first ones.
inline constexpr int kSearchPieceLength = 8;

std::span<const SearchIndex> searchIndexes();
const SearchIndex *findSearchIndex(const QString &table, const QString &column);

// A statement of the index upkeep, with what names it (a table, procedure or trigger).
struct SearchIndexStatement
{
    enum Kind { Table, Procedure, Trigger, Fill };
    Kind kind;
    QString name;
    QString sql;
};

// In the order they must be created; the fill comes after the triggers and runs only with
// them (a database that had no triggers has pieces to catch up on).
QList<SearchIndexStatement> searchIndexStatements(const SearchIndex &index, Dialect dialect);

// The rows of `table` narrowed by the index to the candidates for a text typed in capitals,
// as a derived table under the table's own name (its columns unchanged), with its bound
// parameter; nothing when the index cannot serve the text (shorter than three characters
// once blanks and pattern characters are set aside), and the plain search must run.
struct IndexedSource
{
    QString from;
    QVariantMap params;
    // The candidates' codes alone, each once, as a derived table B (CODIGO) on the same
    // parameter: a sort over the candidates joined to it carries only what it names, not
    // every column of the table.
    QString codes;
};
std::optional<IndexedSource> indexedSource(const QString &table, const QString &column,
                                           const QString &upperText, bool mySql,
                                           const QString &alias = QString());

} // namespace kd::schema
