#pragma once

// The "contains" searches of the large registers read an index the database keeps: for every
// row, one row per non-blank position of its text in capitals holding the few characters that
// start there (a piece the text repeats, once), beside the whole text in capitals. A typed
// text is then a prefix of some piece, which an ordinary index finds, so the search reads the
// candidate rows alone and applies its own condition to them as before; the rows found are the
// rows the plain condition finds. The index runs over (piece, text, code), so that the rows of
// one piece come in the order of their texts and a first page is read without a sort.
// Triggers created by the schema update keep the pieces on both engines, whoever writes the
// row.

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
    int textLength;         // the text kept beside each piece, in characters
};

// Characters in each piece: a longer typed text is looked up by its first ones.
inline constexpr int kSearchPieceLength = 8;

std::span<const SearchIndex> searchIndexes();
const SearchIndex *findSearchIndex(const QString &table, const QString &column);

// A statement of the index upkeep, with what names it (a table, procedure or trigger).
struct SearchIndexStatement
{
    // Order: the index that walks a piece's rows by text is made after a rebuild's fill.
    enum Kind { Table, Procedure, Trigger, Fill, OrderIndex };
    Kind kind;
    QString name;
    QString sql;
};

// In the order they must be created; the fill comes after the triggers and runs only with
// them (a database that had no triggers has pieces to catch up on).
QList<SearchIndexStatement> searchIndexStatements(const SearchIndex &index, Dialect dialect);

// A pieces table without its ordered index was made before the text was kept beside each
// piece (or its rebuild stopped half-way): it gets the text column, loses the old index on
// the piece alone and the upkeep that writes no text (the triggers and the procedure, as
// `Trigger`, `Procedure` and, for the index, `Table` statements), and is then rebuilt.
QString searchIndexOrderName(const SearchIndex &index);
inline constexpr const char *kSearchIndexTextColumn = "NOME";
QString searchIndexTextColumn(const SearchIndex &index, Dialect dialect);
QList<SearchIndexStatement> searchIndexOldForm(const SearchIndex &index, Dialect dialect);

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

// Where the text's key fills a whole piece, the pieces that are that key, each row once, read
// in the order of the row's text in capitals and then its code: `from` names them B (CODIGO,
// NOME), `where` and `order` read them along the index, so that a page of the first rows is
// read without reading the others. Nothing for a shorter key (its pieces differ beyond it).
struct OrderedPieces
{
    QString from;
    QString where;
    QString order;
    QVariantMap params;
};
std::optional<OrderedPieces> orderedPieces(const QString &table, const QString &column,
                                           const QString &upperText, bool mySql);

// Where the key is shorter than a piece, the products of the pieces it begins, each once, as
// rows (CODIGO, NOME) in the order of the text in capitals and then the code, read from the
// pieces alone: the head of them is found without reading the rows of the table. Nothing for
// a key that fills a piece (`orderedPieces` serves it) or that the index cannot serve.
struct PieceNames
{
    QString select;
    // The same products' codes as the pieces come, unsorted and a product maybe more than once.
    QString unsorted;
    QVariantMap params;
};
std::optional<PieceNames> pieceNames(const QString &table, const QString &column,
                                     const QString &upperText, bool mySql);

} // namespace kd::schema
