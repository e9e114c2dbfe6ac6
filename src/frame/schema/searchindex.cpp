/*
 * Builds, as text, the SQL that lets a search for part of a name or description use an index;
 * nothing here runs a statement. A side table holds, for a row's upper-cased text, the pieces that
 * start at its non-blank places, so a part from the middle of the text becomes the beginning of
 * some piece. The statement lists create that table, the procedure that cuts a text, the triggers
 * that call it on later changes, and one statement that fills in the existing rows. The lookup
 * functions reduce a search text to one literal key, cut it to the length of a piece, and return
 * SQL with its bound value, or nothing when the key does not suit them.
 */
#include "frame/schema/searchindex.h"

#include <array>

namespace kd::schema {

namespace {

// Products by description and customers by name: the two registers large enough that reading
// every row for a part of a name keeps the user waiting.
constexpr std::array<SearchIndex, 2> kSearchIndexes = {{
    {"C000025", "PRODUTO", "C000025_BUSCA", 360},
    {"C000007", "NOME", "C000007_BUSCA", 80},
}};

// Wide enough for a text column widened by a later catalogue.
constexpr int kTextLength = 1024;
// Width of CODIGO in the piece tables and of the procedures' P_CODIGO, so the codes of an indexed
// table have to fit in it.
constexpr int kCodeLength = 20;
// Shorter keys get no lookup by beginning. The limit is on the key, not on the pieces: those at
// the end of a text may be shorter and are stored all the same.
constexpr int kShortestKey = 3;

// Held without the colon: the lookups put it in front when they build the SQL, while the value
// maps use the bare name as their key. Both sides have to take it from here to match.
const QString kKeyParam = QStringLiteral("CHAVE_BUSCA");

QString procedureName(const SearchIndex &index)
{
    return QStringLiteral("SP_%1").arg(QLatin1String(index.pieces));
}

// Firebird has one trigger for the three events and passes no suffix; the MariaDB form creates one
// for each event and tells them apart by _I, _U and _D.
QString triggerName(const SearchIndex &index, const QString &suffix = QString())
{
    return QStringLiteral("TR_%1%2").arg(QLatin1String(index.pieces), suffix);
}

// The old index on the piece alone; the ordered one begins with the piece and serves as well.
QString pieceIndexName(const SearchIndex &index)
{
    return QStringLiteral("IX_%1_P").arg(QLatin1String(index.pieces));
}

// A piece the text holds twice is written once (for its first place), so that a row is read
// once along the pieces that are one key. A piece cut short by the end of the text is the
// only one of its length and always written. `piece`, `text` and `at` are expressions.
QString firstOfItsKind(const QString &piece, const QString &text, const QString &at,
                       Dialect dialect)
{
    // With pieces of three characters, BANANA gives ANA at 2 and again at 4; the search finds it
    // at 2, so the one at 4 is left out. The closing NA at 5 is first found at 3, inside NAN, and
    // would be lost too, hence the test on the length that lets short pieces through.
    const QString found = dialect == Dialect::MariaDb
                              ? QStringLiteral("LOCATE(%1, %2)").arg(piece, text)
                              : QStringLiteral("POSITION(%1 IN %2)").arg(piece, text);
    return QStringLiteral("(CHAR_LENGTH(%1) < %2 OR %3 = %4)")
        .arg(piece)
        .arg(kSearchPieceLength)
        .arg(found, at);
}

// The pieces of the whole table, as the procedure writes them for one row.
QString fillStatement(const SearchIndex &index, Dialect dialect)
{
    const bool maria = dialect == Dialect::MariaDb;
    // Both forms take the column, the start and the length in this order, so the code below can
    // fill either without asking for the dialect again.
    const QString position = maria ? QStringLiteral("SUBSTRING(UPPER(T.%1), %2, %3)")
                                   : QStringLiteral("SUBSTRING(UPPER(T.%1) FROM %2 FOR %3)");
    // The positions go as far as the longest text: both engines bound a recursion's depth.
    const QString table = QLatin1String(index.table);
    const QString column = QLatin1String(index.textColumn);
    const QString piece = position.arg(column, QStringLiteral("N.I")).arg(kSearchPieceLength);
    // N counts from 1 to the length of the longest text, and the join gives each row the places
    // within its own text: "AB C" yields pieces from 1, 2 and 4, as place 3 is a blank. A null or
    // empty text joins no place. Rows without a code are left out because CODIGO is NOT NULL in
    // the piece table. On an empty table MAX is null, the recursion ends after its first row and
    // nothing is inserted.
    return QStringLiteral("INSERT INTO ") + QLatin1String(index.pieces)
           + QStringLiteral(" (CODIGO, PEDACO, NOME) WITH RECURSIVE N (I) AS (SELECT 1 FROM"
                            " RDB$DATABASE UNION ALL SELECT I + 1 FROM N WHERE I < (SELECT"
                            " MAX(CHAR_LENGTH(%1)) FROM %2)) SELECT T.CODIGO, ")
                 .arg(column, table)
           + piece + QStringLiteral(", ")
           + position.arg(column, QStringLiteral("1")).arg(index.textLength)
           + QStringLiteral(" FROM %1 T JOIN N ON N.I <= CHAR_LENGTH(T.%2)"
                            " WHERE T.CODIGO IS NOT NULL AND ")
                 .arg(table, column)
           + position.arg(column, QStringLiteral("N.I")).arg(1) + QStringLiteral(" <> ' ' AND ")
           + firstOfItsKind(piece, QStringLiteral("UPPER(T.%1)").arg(column),
                            QStringLiteral("N.I"), dialect);
}

// With PEDACO held equal to one value, the entries of this index lie by NOME and then CODIGO,
// which is the order that orderedPieces asks for. Coming after the fill in the lists, it is built
// over rows already there.
QString orderIndex(const SearchIndex &index)
{
    return QStringLiteral("CREATE INDEX %1 ON %2 (PEDACO, NOME, CODIGO)")
        .arg(searchIndexOrderName(index), QLatin1String(index.pieces));
}

// The order matters: the procedure inserts into the table, and the trigger calls the procedure, so
// each has to exist before the next is created. The fill creates no object and carries the
// trigger's name.
QList<SearchIndexStatement> firebirdStatements(const SearchIndex &index)
{
    const QString pieces = QLatin1String(index.pieces);
    const QString procedure = procedureName(index);
    const QString trigger = triggerName(index);
    // Chained arg calls fill the lowest marker left, so they follow the numbers and not the places
    // in the text, where %6 stands before %5. The trigger replaces all the pieces of a changed
    // row, but leaves at once when neither code nor text changed; IS NOT DISTINCT FROM counts two
    // nulls as equal, where = would not.
    return {
        {SearchIndexStatement::Table, pieces,
         QStringLiteral("CREATE TABLE %1 (CODIGO VARCHAR(%2) NOT NULL, PEDACO VARCHAR(%3) NOT"
                        " NULL, NOME VARCHAR(%4))")
             .arg(pieces)
             .arg(kCodeLength)
             .arg(kSearchPieceLength)
             .arg(index.textLength)},
        {SearchIndexStatement::Table, pieces,
         QStringLiteral("CREATE INDEX IX_%1_C ON %1 (CODIGO)").arg(pieces)},
        {SearchIndexStatement::Procedure, procedure,
         QStringLiteral("CREATE PROCEDURE %1 (P_CODIGO VARCHAR(%2), P_TEXTO VARCHAR(%3)) AS"
                        " DECLARE VARIABLE V_TEXTO VARCHAR(%3);"
                        " DECLARE VARIABLE V_NOME VARCHAR(%6);"
                        " DECLARE VARIABLE V_PEDACO VARCHAR(%5);"
                        " DECLARE VARIABLE I INTEGER = 1;"
                        " BEGIN"
                        " IF (P_CODIGO IS NULL OR P_TEXTO IS NULL) THEN EXIT;"
                        " V_TEXTO = UPPER(P_TEXTO);"
                        " V_NOME = SUBSTRING(V_TEXTO FROM 1 FOR %6);"
                        " WHILE (I <= CHAR_LENGTH(V_TEXTO)) DO BEGIN"
                        " V_PEDACO = SUBSTRING(V_TEXTO FROM I FOR %5);"
                        " IF (SUBSTRING(V_TEXTO FROM I FOR 1) <> ' ' AND %7) THEN"
                        " INSERT INTO %4 (CODIGO, PEDACO, NOME)"
                        " VALUES (:P_CODIGO, :V_PEDACO, :V_NOME);"
                        " I = I + 1;"
                        " END"
                        " END")
             .arg(procedure)
             .arg(kCodeLength)
             .arg(kTextLength)
             .arg(pieces)
             .arg(kSearchPieceLength)
             .arg(index.textLength)
             .arg(firstOfItsKind(QStringLiteral("V_PEDACO"), QStringLiteral("V_TEXTO"),
                                 QStringLiteral("I"), Dialect::Firebird))},
        {SearchIndexStatement::Trigger, trigger,
         QStringLiteral("CREATE TRIGGER %1 FOR %2 ACTIVE AFTER INSERT OR UPDATE OR DELETE"
                        " POSITION 10 AS"
                        " BEGIN"
                        " IF (UPDATING AND OLD.CODIGO IS NOT DISTINCT FROM NEW.CODIGO"
                        " AND OLD.%3 IS NOT DISTINCT FROM NEW.%3) THEN EXIT;"
                        " IF (UPDATING OR DELETING) THEN"
                        " DELETE FROM %4 WHERE CODIGO = OLD.CODIGO;"
                        " IF (INSERTING OR UPDATING) THEN"
                        " EXECUTE PROCEDURE %5(NEW.CODIGO, NEW.%3);"
                        " END")
             .arg(trigger, QLatin1String(index.table), QLatin1String(index.textColumn), pieces,
                  procedure)},
        {SearchIndexStatement::Fill, trigger, fillStatement(index, Dialect::Firebird)},
        {SearchIndexStatement::OrderIndex, searchIndexOrderName(index), orderIndex(index)},
    };
}

// The same order as on Firebird, with the key on CODIGO declared inside CREATE TABLE. That key
// serves the triggers' DELETE, which looks for a row's pieces by its code.
QList<SearchIndexStatement> mariaDbStatements(const SearchIndex &index)
{
    const QString pieces = QLatin1String(index.pieces);
    const QString procedure = procedureName(index);
    const QString table = QLatin1String(index.table);
    const QString column = QLatin1String(index.textColumn);
    const QString write = QStringLiteral("CALL %1(NEW.CODIGO, NEW.%2)").arg(procedure, column);
    const QString erase = QStringLiteral("DELETE FROM %1 WHERE CODIGO = OLD.CODIGO").arg(pieces);
    // The last marker takes a single statement; the update's erase and write fit because IF ...
    // END IF counts as one. Its <=> is the equality that holds between two nulls, so an update
    // that touches neither code nor text rewrites no pieces.
    const QString trigger = QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW %4");
    QString fill = fillStatement(index, Dialect::MariaDb);
    // The recursion starts from a one-row system table that only Firebird has; MariaDB selects the
    // 1 without a FROM. The text removed has to match the wording in fillStatement exactly, or it
    // stays in the statement.
    fill.replace(QStringLiteral(" FROM RDB$DATABASE"), QString());
    return {
        {SearchIndexStatement::Table, pieces,
         QStringLiteral(
             "CREATE TABLE %1 (CODIGO VARCHAR(%2) NOT NULL, PEDACO VARCHAR(%3) NOT NULL,"
             " NOME VARCHAR(%4), KEY IX_%1_C (CODIGO)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")
             .arg(pieces)
             .arg(kCodeLength)
             .arg(kSearchPieceLength)
             .arg(index.textLength)},
        {SearchIndexStatement::Procedure, procedure,
         QStringLiteral("CREATE PROCEDURE %1 (IN P_CODIGO VARCHAR(%2), IN P_TEXTO VARCHAR(%3))"
                        " BEGIN"
                        " DECLARE V_TEXTO VARCHAR(%3) DEFAULT UPPER(P_TEXTO);"
                        " DECLARE V_NOME VARCHAR(%6);"
                        " DECLARE V_PEDACO VARCHAR(%5);"
                        " DECLARE I INT DEFAULT 1;"
                        " IF P_CODIGO IS NOT NULL AND P_TEXTO IS NOT NULL THEN"
                        " SET V_NOME = SUBSTRING(V_TEXTO, 1, %6);"
                        " WHILE I <= CHAR_LENGTH(V_TEXTO) DO"
                        " SET V_PEDACO = SUBSTRING(V_TEXTO, I, %5);"
                        " IF SUBSTRING(V_TEXTO, I, 1) <> ' ' AND %7 THEN"
                        " INSERT INTO %4 (CODIGO, PEDACO, NOME)"
                        " VALUES (P_CODIGO, V_PEDACO, V_NOME);"
                        " END IF;"
                        " SET I = I + 1;"
                        " END WHILE;"
                        " END IF;"
                        " END")
             .arg(procedure)
             .arg(kCodeLength)
             .arg(kTextLength)
             .arg(pieces)
             .arg(kSearchPieceLength)
             .arg(index.textLength)
             .arg(firstOfItsKind(QStringLiteral("V_PEDACO"), QStringLiteral("V_TEXTO"),
                                 QStringLiteral("I"), Dialect::MariaDb))},
        {SearchIndexStatement::Trigger, triggerName(index, QStringLiteral("_I")),
         trigger.arg(triggerName(index, QStringLiteral("_I")), QStringLiteral("INSERT"), table,
                     write)},
        {SearchIndexStatement::Trigger, triggerName(index, QStringLiteral("_U")),
         trigger.arg(triggerName(index, QStringLiteral("_U")), QStringLiteral("UPDATE"), table,
                     QStringLiteral("IF NOT (OLD.CODIGO <=> NEW.CODIGO AND OLD.%1 <=> NEW.%1)"
                                    " THEN %2; %3; END IF")
                         .arg(column, erase, write))},
        {SearchIndexStatement::Trigger, triggerName(index, QStringLiteral("_D")),
         trigger.arg(triggerName(index, QStringLiteral("_D")), QStringLiteral("DELETE"), table,
                     erase)},
        {SearchIndexStatement::Fill, triggerName(index, QStringLiteral("_D")), fill},
        {SearchIndexStatement::OrderIndex, searchIndexOrderName(index), orderIndex(index)},
    };
}

bool isPatternCharacter(QChar c)
{
    // LIKE's wildcards, and MariaDB's escape.
    return c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\');
}

// The longest run of the text that LIKE compares as it stands, without blanks at its ends.
QString literalKey(const QString &text)
{
    // "AB%PARAF_12" has the runs AB, PARAF and 12, and gives PARAF. A text made of wildcards and
    // blanks gives an empty key, which the callers turn down by its length.
    QString best;
    qsizetype start = 0;
    // Goes one step past the last character, so that a run reaching the end of the text is closed
    // like the others.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isPatternCharacter(text.at(i)))
            continue;
        // No piece begins with a blank, so a key that did would find nothing. Blanks inside the
        // run stay, as they do in the pieces.
        const QString run = text.mid(start, i - start).trimmed();
        // Strictly longer, so of two equal runs the first is kept: "ABC%DEF" gives ABC.
        if (run.size() > best.size())
            best = run;
        start = i + 1;
    }
    return best;
}

// A key as long as a piece is equal to the pieces it begins; one ending in a blank would
// also be equal to the shorter piece at a text's end, the engines ignoring trailing blanks.
bool fillsPiece(const QString &key)
{
    // Cutting a key to the length of a piece can leave a blank at its end: with pieces of four,
    // "ABC DEF" becomes "ABC ", which is looked up as a beginning instead. The length is tested
    // first, so back() is not reached on an empty key.
    return key.size() == kSearchPieceLength && !key.back().isSpace();
}

// The pieces a key begins, on the key's parameter as `keyValue` binds it.
QString pieceLookup(const QString &piece, bool whole, bool mySql)
{
    if (mySql)
        return QStringLiteral("%1 %2 :%3")
            .arg(piece, whole ? QStringLiteral("=") : QStringLiteral("LIKE"), kKeyParam);
    // Firebird needs no separate form for a whole key: no piece is longer than it, so only an
    // equal one can start with it.
    return QStringLiteral("%1 STARTING WITH CAST(:%2 AS VARCHAR(%3))")
        .arg(piece, kKeyParam)
        .arg(kSearchPieceLength);
}

// Takes the same `whole` and `mySql` as pieceLookup, since the two must agree: LIKE without the
// added % would find only pieces equal to the key, and = with it would look for the sign itself.
// The key holds no wildcard of its own, literalKey having split the text at them.
QVariantMap keyValue(const QString &key, bool whole, bool mySql)
{
    return {{kKeyParam, mySql && !whole ? key + QLatin1Char('%') : key}};
}

} // namespace

std::span<const SearchIndex> searchIndexes()
{
    return kSearchIndexes;
}

// Gives null for a column that has no index. The pointer leads into the constant table above, so
// it stays valid and is not the caller's to delete.
const SearchIndex *findSearchIndex(const QString &table, const QString &column)
{
    for (const SearchIndex &index : kSearchIndexes) {
        if (table.compare(QLatin1String(index.table), Qt::CaseInsensitive) == 0
            && column.compare(QLatin1String(index.textColumn), Qt::CaseInsensitive) == 0)
            return &index;
    }
    return nullptr;
}

QList<SearchIndexStatement> searchIndexStatements(const SearchIndex &index, Dialect dialect)
{
    return dialect == Dialect::MariaDb ? mariaDbStatements(index) : firebirdStatements(index);
}

// The text must come in upper case, as the pieces are stored so and the key is not converted here.
// The key is one run of the text, cut to a piece, so the rows are candidates: the rest of the text
// has not been compared.
std::optional<IndexedSource> indexedSource(const QString &table, const QString &column,
                                           const QString &upperText, bool mySql,
                                           const QString &alias)
{
    const SearchIndex *index = findSearchIndex(table, column);
    if (!index)
        return std::nullopt;
    const QString key = literalKey(upperText).left(kSearchPieceLength);
    if (key.size() < kShortestKey)
        return std::nullopt;
    // A key that fills a piece is bound as it stands on both engines, as the ordered pieces
    // bind it, so that one set of parameters serves both statements.
    const bool whole = fillsPiece(key);
    const QString lookup = pieceLookup(QStringLiteral("PEDACO"), whole, mySql);
    // The candidates drive the join, read by the key of the table; each row once however many
    // of its pieces match.
    const QString codes = QStringLiteral("(SELECT DISTINCT CODIGO FROM %1 WHERE %2) B")
                              .arg(QLatin1String(index->pieces), lookup);
    // Without an alias the subquery takes the table's own name, so columns qualified by that name
    // still resolve. For NOME of C000007 it reads (SELECT T.* FROM (...) B JOIN C000007 T ON
    // T.CODIGO = B.CODIGO) C000007.
    const QString from = QStringLiteral("(SELECT T.* FROM %1 JOIN %2 T ON T.CODIGO = B.CODIGO) %3")
                             .arg(codes, QLatin1String(index->table),
                                  alias.isEmpty() ? QLatin1String(index->table) : alias);
    return IndexedSource{from, keyValue(key, whole, mySql), codes};
}

QString searchIndexOrderName(const SearchIndex &index)
{
    return QStringLiteral("IX_%1_N").arg(QLatin1String(index.pieces));
}

// The column is added nullable and without a default, so pieces already stored hold null in it
// until they are written again. Firebird's ADD does not take the word COLUMN.
QString searchIndexTextColumn(const SearchIndex &index, Dialect dialect)
{
    return QStringLiteral("ALTER TABLE %1 ADD %2%3 VARCHAR(%4)")
        .arg(QLatin1String(index.pieces),
             dialect == Dialect::MariaDb ? QStringLiteral("COLUMN ") : QString(),
             QLatin1String(kSearchIndexTextColumn))
        .arg(index.textLength);
}

// The piece table and its rows stay. Once the triggers are dropped, changes to the indexed table
// no longer reach the pieces until the triggers are created again.
QList<SearchIndexStatement> searchIndexOldForm(const SearchIndex &index, Dialect dialect)
{
    QList<SearchIndexStatement> out;
    // The triggers first: they call the procedure.
    for (const SearchIndexStatement &s : searchIndexStatements(index, dialect)) {
        if (s.kind == SearchIndexStatement::Trigger)
            out.append({s.kind, s.name, QStringLiteral("DROP TRIGGER %1").arg(s.name)});
    }
    const QString procedure = procedureName(index);
    out.append({SearchIndexStatement::Procedure, procedure,
                QStringLiteral("DROP PROCEDURE %1").arg(procedure)});
    // MariaDB's index names belong to a table, which DROP INDEX has to name; Firebird's are unique
    // in the whole database.
    const QString old = pieceIndexName(index);
    out.append({SearchIndexStatement::Table, old,
                dialect == Dialect::MariaDb
                    ? QStringLiteral("DROP INDEX %1 ON %2").arg(old, QLatin1String(index.pieces))
                    : QStringLiteral("DROP INDEX %1").arg(old)});
    return out;
}

std::optional<OrderedPieces> orderedPieces(const QString &table, const QString &column,
                                           const QString &upperText, bool mySql)
{
    const SearchIndex *index = findSearchIndex(table, column);
    if (!index)
        return std::nullopt;
    const QString key = literalKey(upperText).left(kSearchPieceLength);
    // Only equality with one piece leaves the rows in the order of the index; a shorter key spans
    // several pieces, each with its own run of names. As a text's repeated piece is written once,
    // no DISTINCT is needed either.
    if (!fillsPiece(key))
        return std::nullopt;
    // Equality on Firebird too, unlike pieceLookup, so that PEDACO is fixed and the names follow
    // in order.
    const QString lookup = mySql ? QStringLiteral("B.PEDACO = :%1").arg(kKeyParam)
                                 : QStringLiteral("B.PEDACO = CAST(:%1 AS VARCHAR(%2))")
                                       .arg(kKeyParam)
                                       .arg(kSearchPieceLength);
    return OrderedPieces{QStringLiteral("%1 B").arg(QLatin1String(index->pieces)),
                         lookup,
                         QStringLiteral("B.PEDACO, B.NOME, B.CODIGO"),
                         {{kKeyParam, key}}};
}

std::optional<PieceNames> pieceNames(const QString &table, const QString &column,
                                     const QString &upperText, bool mySql)
{
    const SearchIndex *index = findSearchIndex(table, column);
    if (!index)
        return std::nullopt;
    const QString key = literalKey(upperText).left(kSearchPieceLength);
    // Takes the keys that orderedPieces refuses, down to the shortest allowed, so a text is
    // answered by at most one of the two.
    if (key.size() < kShortestKey || fillsPiece(key))
        return std::nullopt;
    // A short key can begin several pieces of one text: with pieces of four, ANA begins both ANAN
    // and the closing ANA of BANANA. The first statement folds these by its GROUP BY; the second,
    // with the codes alone, can return a code more than once. `false` here and in keyValue below
    // go together.
    const QString rows = QStringLiteral("FROM %1 B WHERE %2")
                             .arg(QLatin1String(index->pieces),
                                  pieceLookup(QStringLiteral("B.PEDACO"), false, mySql));
    // One sort serves the grouping and the order.
    return PieceNames{QStringLiteral("SELECT B.CODIGO, B.NOME ") + rows
                          + QStringLiteral(" GROUP BY B.NOME, B.CODIGO ORDER BY B.NOME, B.CODIGO"),
                      QStringLiteral("SELECT B.CODIGO ") + rows, keyValue(key, false, mySql)};
}

} // namespace kd::schema
