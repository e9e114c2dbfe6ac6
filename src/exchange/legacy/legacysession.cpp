/*
 * Holds one long database session in which legacy data is copied in, recoded and cleaned up, and
 * which is kept or dropped as a whole. start() opens the connection, refuses to go on beside other
 * attachments and begins the transaction; finish() commits or rolls back and closes. The work in
 * between goes through underSavepoint, so a failing step undoes only itself and a successful one
 * sets m_changed, which blocks renewSnapshot. Table and column names are looked up in the schema
 * catalogue before they enter a statement. Several steps also keep the balance rows of C000100 in
 * line with the movements of C000032.
 */
#include "exchange/legacy/legacysession.h"

#include "frame/codehelpers.h"
#include "frame/codifica.h"
#include "frame/schema/catalogue.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/error/error.h"
#include "platform/paradox/legacysource.h"
#include "platform/text/numberformat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSysInfo>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace kd::exchange::legacy {

namespace {

const schema::Table *table(const QString &name)
{
    return schema::findTable(name.trimmed().toStdString());
}

// Compares without regard to case or outer blanks. The result points into `t.columns`, so it lives
// no longer than the table does; null means there is no such column.
const schema::Column *column(const schema::Table &t, const QString &name)
{
    const QString wanted = name.trimmed();
    for (const schema::Column &c : t.columns) {
        if (QString::fromLatin1(c.name.data(), static_cast<qsizetype>(c.name.size()))
                .compare(wanted, Qt::CaseInsensitive)
            == 0)
            return &c;
    }
    return nullptr;
}

// Upper-cases before quoting because a quoted identifier is matched exactly, while the engine
// stores names created without quotes in capitals.
QString quoted(std::string_view name)
{
    return QLatin1Char('"')
           + QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())).toUpper()
           + QLatin1Char('"');
}

// A legacy value as the target column takes it.
QVariant converted(const QVariant &v, schema::ColumnType type)
{
    // A null comes back as an invalid QVariant. transfer() tests for that to put the column's
    // empty value in its place, and text that is not a number takes the same way out below.
    if (v.isNull())
        return {};
    const auto id = v.typeId();
    switch (type) {
    case schema::ColumnType::Text:
    case schema::ColumnType::Memo:
        if (id == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("S") : QStringLiteral("N");
        // Fifteen significant digits keep the binary tail out of the text: 0.1 stays 0.1, and a
        // code held as the number 123 becomes 123 with no decimals.
        if (id == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15);
        if (id == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        return v.toString();
    case schema::ColumnType::Integer:
    case schema::ColumnType::SmallInt:
        if (id == QMetaType::Bool)
            return v.toBool() ? 1 : 0;
        // The whole trimmed text must be a number: " 42 " gives 42, while "42a" gives null rather
        // than 42 or 0.
        if (id == QMetaType::QString) {
            bool ok = false;
            const qlonglong n = v.toString().trimmed().toLongLong(&ok);
            return ok ? QVariant(n) : QVariant();
        }
        return v.toLongLong();
    case schema::ColumnType::Float:
        if (id == QMetaType::Bool)
            return v.toBool() ? 1.0 : 0.0;
        if (id == QMetaType::QString) {
            const std::optional<double> d = text::parseFloat(v.toString());
            return d ? QVariant(*d) : QVariant();
        }
        return v.toDouble();
    case schema::ColumnType::Date:
        // The time of day is dropped for a date column; the case below does the reverse and puts a
        // plain date at midnight.
        return id == QMetaType::QDateTime ? QVariant(v.toDateTime().date()) : v;
    case schema::ColumnType::DateTime:
        return id == QMetaType::QDate ? QVariant(QDateTime(v.toDate(), QTime(0, 0))) : v;
    default:
        return v;
    }
}

// Zero-fills text columns of every row to `width` characters, never cutting a longer one.
void zeroFillColumns(db::Connection &c, const QString &table, const QStringList &columns,
                     int width)
{
    if (columns.isEmpty())
        return;
    // One pass over the table, and one change per row however many of its codes are short.
    QStringList sets;
    // One condition per column, joined with "or" in the where clause, so a row is touched when at
    // least one of its codes is short.
    QStringList short_;
    for (const QString &col : columns) {
        // An empty string is not null and has length 0, so it counts as short and becomes 000000
        // at width 6. A null stays null.
        const QString isShort
            = QStringLiteral("%1 is not null and char_length(%1) < %2").arg(col).arg(width);
        // With one column the where clause already keeps long values out. With several, a row may
        // be selected for another column's sake, so each needs its own case: lpad cuts a longer
        // text, and 1234567 at width 6 would lose its last digit.
        sets << (columns.size() == 1 ? QStringLiteral("%1 = lpad(%1, %2, '0')").arg(col).arg(width)
                                     : QStringLiteral("%1 = case when %2 then lpad(%1, %3, '0')"
                                                      " else %1 end")
                                           .arg(col, isShort)
                                           .arg(width));
        short_ << QLatin1Char('(') + isShort + QLatin1Char(')');
    }
    db::exec(
        c, QStringLiteral("update %1 set %2 where %3")
               .arg(table, sets.join(QStringLiteral(", ")), short_.join(QStringLiteral(" or "))));
}

// Tables that name a product by its code, besides its movements and balance rows.
constexpr std::pair<const char *, const char *> kProductReferences[] = {
    {"C000055", "CODPRODUTO"}, // bar codes
    {"C000021", "CODPRODUTO"}, // grid rows
};

// The products already in the table whose short code the zero-fill is about to lengthen take
// what refers to them along: movements, balance rows, bar codes and grid rows. A code whose
// zero-filled form another product has too is left alone: the zero-fill refuses that row.
void followProductCodes(db::Connection &c, int width)
{
    // Groups the present codes by the form they will have after the zero-fill. At width 6, "12"
    // and "000012" both land under 000012, and that group of two yields no rename; "12" alone
    // yields the rename from 12 to 000012.
    std::map<QString, QStringList> byFilled;
    QSqlQuery products = db::exec(
        c, QStringLiteral("select CODIGO from C000025 where CODIGO is not null"));
    while (products.next()) {
        const QString code = products.value(0).toString();
        const QString filled = code.size() < width ? QString(width - code.size(), u'0') + code
                                                   : code;
        byFilled[filled] << code;
    }
    std::vector<std::pair<QString, QString>> renames;
    for (const auto &[filled, codes] : byFilled) {
        // A code that is already long enough equals its filled form and needs no rename. An empty
        // code is passed over, so whatever refers to an empty code is not moved.
        if (codes.size() == 1 && !codes.front().isEmpty() && codes.front() != filled)
            renames.emplace_back(codes.front(), filled);
    }
    if (renames.empty())
        return;

    // The movements first: their triggers take each one off the old balance row and onto a
    // row under the new code, made when missing.
    QSqlQuery movements = db::prepare(
        c, QStringLiteral("update C000032 set CODPRODUTO = ? where CODPRODUTO = ?"));
    std::vector<QSqlQuery> references;
    for (const auto &[table, column] : kProductReferences)
        references.push_back(
            db::prepare(c, QStringLiteral("update %1 set %2 = ? where %2 = ?")
                               .arg(QLatin1String(table), QLatin1String(column))));
    // The order of this list is relied on by position below: four quantities, two dates, then
    // NOTA_FISCAL. The merge statement sets the columns in the same order, so a change here has to
    // be made in all these places.
    const QString balanceColumns = QStringLiteral(
        "ESTOQUE_INICIAL, ENTRADAS, SAIDAS, ESTOQUE_ATUAL, ULTIMA_ENTRADA, ULTIMA_SAIDA,"
        " NOTA_FISCAL");
    QSqlQuery oldRows = db::prepare(
        c, QStringLiteral("select CODFILIAL, %1 from C000100 where CODPRODUTO = ?")
               .arg(balanceColumns));
    const QString sameBranch = db::Dialect(c).same(QStringLiteral("CODFILIAL"),
                                                   QStringLiteral("?"));
    QSqlQuery newRow = db::prepare(c, QStringLiteral("select %1 from C000100 where CODPRODUTO = ?"
                                                     " and %2")
                                          .arg(balanceColumns, sameBranch));
    QSqlQuery merge = db::prepare(
        c, QStringLiteral("update C000100 set ESTOQUE_INICIAL = ?, ENTRADAS = ?, SAIDAS = ?,"
                          " ESTOQUE_ATUAL = ?, ULTIMA_ENTRADA = ?, ULTIMA_SAIDA = ?,"
                          " NOTA_FISCAL = ? where CODPRODUTO = ? and ")
               + sameBranch);
    QSqlQuery drop = db::prepare(c, QStringLiteral("delete from C000100 where CODPRODUTO = ? and ")
                                        + sameBranch);
    QSqlQuery move = db::prepare(
        c, QStringLiteral("update C000100 set CODPRODUTO = ? where CODPRODUTO = ? and ")
               + sameBranch);
    // The later of two dates, where a null gives way to the other value. With two nulls the result
    // is null, and on a tie the first argument stays.
    const auto later = [](const QVariant &a, const QVariant &b) {
        if (a.isNull())
            return b;
        return b.isNull() || a.toDateTime() >= b.toDateTime() ? a : b;
    };
    for (const auto &[from, to] : renames) {
        db::bindAndExec(movements, {to, from});
        for (QSqlQuery &q : references)
            db::bindAndExec(q, {to, from});
        // Each branch's row goes over to the new code, added into the row already there.
        db::bindAndExec(oldRows, {from});
        // The rows are read to the end before any is changed, since the loop after this moves and
        // deletes rows of the same table that the query reads from.
        std::vector<QVariantList> rows;
        while (oldRows.next()) {
            QVariantList row;
            // Eight values: the branch at index 0, then the seven balance columns. `newRow`
            // selects no branch, so its value i stands beside row[i + 1].
            for (int i = 0; i < 8; ++i)
                row << oldRows.value(i);
            rows.push_back(row);
        }
        for (const QVariantList &row : rows) {
            const QVariant &filial = row[0];
            db::bindAndExec(newRow, {to, filial});
            // With no row under the new code for this branch, the old row is simply renamed and
            // keeps all its other columns.
            if (!newRow.next()) {
                db::bindAndExec(move, {to, from, filial});
                continue;
            }
            QVariantList merged;
            // Initial stock, entries, exits and current stock are added up. An old row of 10, 5,
            // 2, 13 and a new one of 0, 3, 0, 3 give 10, 8, 2, 16, so current stock still equals
            // initial plus entries less exits. A null counts as 0.
            for (int i = 0; i < 4; ++i)
                merged << newRow.value(i).toDouble() + row[i + 1].toDouble();
            // The row under the new code keeps its own NOTA_FISCAL and takes the old one only when
            // it has none. The last two values fill the where clause of the merge statement.
            merged << later(newRow.value(4), row[5]) << later(newRow.value(5), row[6])
                   << (newRow.value(6).isNull() ? row[7] : newRow.value(6)) << to << filial;
            // Ends the open result, as the same prepared query is run again for the next branch.
            newRow.finish();
            db::bindAndExec(merge, merged);
            // The old row goes once its figures are in the new one; left behind, it would hold the
            // same stock a second time under a code that no product has any more.
            db::bindAndExec(drop, {from, filial});
        }
    }
}

// Rows inserted by one statement: through the driver each statement costs more than the
// engine's insert of a short row. The input message stays well inside the engine's limit.
constexpr int kRowsPerBlock = 64;
constexpr int kBlockBytes = 32000;

// Rows of the table that one statement takes, from the bytes of the columns' values in its
// input message as the database describes them.
int rowsPerBlock(db::Connection &c, const QString &table, const QStringList &quotedColumns)
{
    // The block statement and the RDB$ system tables belong to Firebird; a result of 1 makes
    // transfer() use the plain insert alone.
    if (!c.isFirebird())
        return 1;
    QSqlQuery q = db::exec(
        c,
        QStringLiteral("select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_LENGTH from"
                       " RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME ="
                       " rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = ?"),
        {table.toUpper()});
    // Column name to length in bytes, not characters, so text in a multi-byte character set is
    // counted at its full size. The names are trimmed in the query because the system tables pad
    // them with blanks.
    std::map<QString, int> lengths;
    while (q.next())
        lengths[q.value(0).toString()] = q.value(1).toInt();
    int bytes = 0;
    for (const QString &quotedName : quotedColumns) {
        // Takes the surrounding quotes off again, as the system tables hold the bare name. A
        // column not found there is reckoned at 1024 bytes.
        const auto it = lengths.find(quotedName.mid(1, quotedName.size() - 2));
        // Value, varying length and null flag, aligned.
        bytes += (it == lengths.end() ? 1024 : it->second) + 8;
    }
    // Four columns of 50 bytes make 4 * 58 = 232 bytes, which would allow 137 rows and is held to
    // 64. Ten columns of 1024 bytes make 10320 and allow 3. A row wider than the budget divides to
    // 0 and is raised to 1.
    return std::clamp(kBlockBytes / std::max(bytes, 1), 1, kRowsPerBlock);
}

// One statement inserting `rows` rows: parameters typed as the target columns, so that every
// value is converted as the plain insert converts it.
QString blockInsert(const QString &table, const QStringList &columns, int rows)
{
    QStringList params;
    QStringList inserts;
    for (int r = 0; r < rows; ++r) {
        QStringList names;
        for (const QString &col : columns) {
            // The number runs on across rows: with two columns, row one gets P0 and P1 and row two
            // P2 and P3. The placeholders therefore stand in the order of a flat list of values,
            // row after row, which is how transfer() binds them.
            const QString name = QStringLiteral("P%1").arg(params.size());
            params << QStringLiteral("%1 TYPE OF COLUMN %2.%3 = ?").arg(name, table, col);
            names << QLatin1Char(':') + name;
        }
        inserts << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                       .arg(table, columns.join(u','), names.join(u','));
    }
    return QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN %2 END")
        .arg(params.join(u','), inserts.join(u' '));
}

// Columns of the database table that refuse a null and have no default of their own (some
// added by later schema steps): a row that gives them nothing gets the empty value of their
// type, as the legacy program's dataset did.
std::vector<std::pair<QString, QVariant>> requiredEmpties(db::Connection &c, const QString &table)
{
    using Kind = db::RequiredColumn::Kind;
    // The values are worked out once per call, so rows written with one result share the same
    // current date and time.
    std::vector<std::pair<QString, QVariant>> out;
    for (const db::RequiredColumn &column : db::requiredColumns(c, table)) {
        QVariant empty;
        switch (column.kind) {
        case Kind::Text:
            empty = QString();
            break;
        case Kind::Date:
            empty = QDate::currentDate();
            break;
        case Kind::Timestamp:
            empty = QDateTime::currentDateTime();
            break;
        case Kind::Time:
            empty = QTime(0, 0);
            break;
        case Kind::Number:
            empty = 0;
            break;
        }
        out.emplace_back(column.name, empty);
    }
    return out;
}

} // namespace

// Gives the catalogue's own spelling in quotes, or an empty string for an unknown name. Statements
// are built from this result instead of the caller's text, so callers have to test for empty
// first.
QString catalogueTable(const QString &name)
{
    const schema::Table *t = table(name);
    return t ? quoted(t->name) : QString();
}

// An unknown table and an unknown column both give an empty string, so a caller that wants to tell
// them apart must look up the table itself.
QString catalogueColumn(const QString &tableName, const QString &name)
{
    const schema::Table *t = table(tableName);
    const schema::Column *c = t ? column(*t, name) : nullptr;
    return c ? quoted(c->name) : QString();
}

// Only sets up the connection object; nothing is opened until start(), and the working methods
// throw through ensureActive() before that.
LegacySession::LegacySession(const db::ConnectionParams &target)
    : m_connection(std::make_unique<db::Connection>(QStringLiteral("ZConnection1"), target))
{
}

LegacySession::~LegacySession()
{
    // Leaving without "Fechar" (a crash of the window, an exception) keeps nothing.
    m_transaction.reset();
}

void LegacySession::start()
{
    m_connection->open();
    // Counted before the transaction begins, so a refusal has nothing to undo: the connection is
    // closed again and the session stays inactive.
    const int others = otherAttachments();
    if (others > 0) {
        m_connection->close();
        throw Error(QStringLiteral("Há %1 outra(s) conexão(ões) ao banco de dados. Feche o "
                                   "programa nas outras estações antes de transferir dados.")
                        .arg(others));
    }
    m_transaction = std::make_unique<db::Transaction>(*m_connection);
}

bool LegacySession::isActive() const
{
    return m_transaction != nullptr;
}

// Counts the attachments that belong neither to this connection, nor to the engine itself, nor to
// this process. Two stations can have the same process id by chance, so through a server the host
// name is compared as well, without regard to case.
int LegacySession::otherAttachments()
{
    // This program's attachments are its own process's: in-process for the embedded engine,
    // by the client's process id and host through a server.
    const qint64 pid = QCoreApplication::applicationPid();
    return db::scalar(*m_connection,
                      QStringLiteral("select count(*) from MON$ATTACHMENTS a where"
                                     " a.MON$ATTACHMENT_ID <> CURRENT_CONNECTION and"
                                     " coalesce(a.MON$SYSTEM_FLAG, 0) = 0 and not ("
                                     " (a.MON$REMOTE_PROTOCOL is null and a.MON$SERVER_PID = ?) or"
                                     " (a.MON$REMOTE_PID = ? and (a.MON$REMOTE_HOST is null or"
                                     " upper(a.MON$REMOTE_HOST) = upper(?))))"),
                      {pid, pid, QSysInfo::machineHostName()})
        .toInt();
}

void LegacySession::finish(bool keep)
{
    ensureActive();
    // Taken out of the member first, so the session counts as inactive even if the commit throws.
    // In that case the connection is not closed here.
    std::unique_ptr<db::Transaction> t = std::move(m_transaction);
    if (keep)
        t->commit();
    else
        t->rollback();
    // The transaction object works on the connection, so it has to be gone before the connection
    // is closed.
    t.reset();
    m_connection->close();
}

// Swaps the transaction for a fresh one, so that later reads no longer depend on the old one's
// view of the data. The rollback would throw away finished steps, hence the refusal once m_changed
// is set.
void LegacySession::renewSnapshot()
{
    ensureActive();
    if (m_changed)
        throw Error(QStringLiteral("A sessão de transferência tem alterações não gravadas."));
    m_transaction->rollback();
    m_transaction = std::make_unique<db::Transaction>(*m_connection);
}

void LegacySession::ensureActive() const
{
    if (!m_transaction)
        throw Error(QStringLiteral("A sessão de transferência não está aberta."));
}

// Runs `work` as one step of the session: its changes stay in the open transaction on success and
// are taken back on failure, while earlier steps remain in both cases. The result is held in a
// variable, so `work` must return something even where the caller has no use for it. The return
// type is deduced, so this definition has to stand above its callers.
template<typename F>
auto LegacySession::underSavepoint(const char *name, F &&work)
{
    ensureActive();
    const QString n = QString::fromLatin1(name);
    db::exec(*m_connection, QStringLiteral("SAVEPOINT ") + n);
    try {
        auto result = work();
        db::exec(*m_connection, QStringLiteral("RELEASE SAVEPOINT ") + n);
        // Set after every step that succeeds, even one that only read or matched no row. A failed
        // step leaves the flag as it was.
        m_changed = true;
        return result;
    } catch (...) {
        try {
            db::exec(*m_connection, QStringLiteral("ROLLBACK TO SAVEPOINT ") + n);
        } catch (...) {
            // The connection is gone: the whole session is lost with it anyway.
        }
        // The caller gets the error of the step itself, not one from the attempt to roll back.
        throw;
    }
}

// Copies one legacy table in three stages: the column pairs are resolved and checked, the rows are
// converted and inserted in blocks, and then older short codes are zero-filled and the counter is
// moved on. All of it is one savepoint, so an error at the last row also takes back the first.
// Returns the number of rows copied.
int LegacySession::transfer(const TransferTable &t, const paradox::LegacySource &source,
                            const Progress &progress)
{
    return underSavepoint("LEGACY_TRANSFER", [&] {
        const QString target = QString::fromLatin1(t.target);
        const schema::Table *targetTable = table(target);
        if (!targetTable)
            throw Error(QStringLiteral("Tabela %1 não existe.").arg(target));
        std::unique_ptr<paradox::LegacyTable> legacy = source.open(QString::fromLatin1(t.source));

        // These lists run in parallel, one entry per column pair, and the row loop reads them by
        // the same index. A pair with a missing column throws here, before a row is read.
        std::vector<int> sourceColumns;
        std::vector<schema::ColumnType> types;
        std::vector<bool> fillWhileCopied;
        std::vector<bool> fillAfter;
        QStringList targets;
        for (const ColumnPair &p : t.pairs) {
            const QString src = QString::fromLatin1(p.source);
            const int at = legacy->column(src);
            if (at < 0)
                throw Error(QStringLiteral("Campo %1 não encontrado na tabela %2.")
                                .arg(src, QString::fromLatin1(t.source)));
            const schema::Column *c = column(*targetTable, QString::fromLatin1(p.target));
            if (!c)
                throw Error(QStringLiteral("Campo %1 não existe na tabela %2.")
                                .arg(QString::fromLatin1(p.target), target));
            sourceColumns.push_back(at);
            types.push_back(c->type);
            targets << quoted(c->name);
            // Tells whether this pair's target column is in the given list, ignoring case.
            const auto named = [&](const std::vector<const char *> &columns) {
                return std::any_of(columns.begin(), columns.end(), [&](const char *z) {
                    return QString::fromLatin1(z).compare(QString::fromLatin1(p.target),
                                                          Qt::CaseInsensitive)
                           == 0;
                });
            };
            fillWhileCopied.push_back(named(t.zeroFillWhileCopied));
            fillAfter.push_back(named(t.zeroFillAfter));
        }
        // The limit in characters for text columns; 0 stands for a column whose length is not
        // checked.
        std::vector<int> lengths;
        // Sized before the required columns are added to `targets`, so it has one entry per pair.
        // An entry stays invalid where the column accepts null, and a null then goes in as null.
        std::vector<QVariant> emptyOf(targets.size());
        for (const ColumnPair &p : t.pairs) {
            const schema::Column *c = column(*targetTable, QString::fromLatin1(p.target));
            lengths.push_back(c->type == schema::ColumnType::Text ? c->length : 0);
        }
        // A required column that the pairs already fill only needs a substitute for nulls. One
        // that they don't fill is added behind the pairs, and its constant goes into every row.
        QVariantList fixed;
        for (const auto &[name, empty] : requiredEmpties(*m_connection, target)) {
            const QString q = QLatin1Char('"') + name + QLatin1Char('"');
            const qsizetype at = targets.indexOf(q);
            if (at >= 0)
                emptyOf[static_cast<std::size_t>(at)] = empty;
            else {
                targets << q;
                fixed << empty;
            }
        }
        QStringList marks;
        for (qsizetype i = 0; i < targets.size(); ++i)
            marks << QStringLiteral("?");
        const QString into = quoted(targetTable->name);
        QSqlQuery insert = db::prepare(*m_connection,
                                       QStringLiteral("insert into %1 (%2) values (%3)")
                                           .arg(into, targets.join(u','), marks.join(u',')));
        const int perBlock = rowsPerBlock(*m_connection, target, targets);
        std::optional<QSqlQuery> block;
        if (perBlock > 1) {
            try {
                // Prepared for exactly `perBlock` rows. If this fails, `block` stays empty and
                // write() uses the plain insert, though rows are still gathered in groups of that
                // size.
                block = db::prepare(*m_connection, blockInsert(into, targets, perBlock));
            } catch (const Error &) {
                // An engine that refuses the block still takes the rows one by one.
            }
        }
        const int rows = legacy->rowCount();
        // Values per row, counting the constants. `pending` is one flat list, so row r starts at r
        // * width.
        const auto width = static_cast<qsizetype>(targets.size());
        int read = 0;
        int copied = 0;
        QVariantList pending;
        QVariantList one;
        // The rows read so far into the table. A block that fails leaves nothing of itself, and
        // its rows then go one by one, so that the row at fault fails with the error the plain
        // insert gives and those before it are in.
        const auto write = [&] {
            const auto count = static_cast<int>(pending.size() / width);
            bool inserted = false;
            // The block takes a full set and nothing less. With 150 rows and 64 per block, two
            // blocks go in and the last 22 rows are inserted singly.
            if (block && count == perBlock) {
                try {
                    db::bindAndExec(*block, pending);
                    inserted = true;
                } catch (const Error &) {
                }
            }
            // Runs when no block was used or the block failed. An error here is not caught, so it
            // ends the transfer and the savepoint takes back what went in before.
            for (int r = 0; !inserted && r < count; ++r) {
                one = pending.mid(r * width, width);
                db::bindAndExec(insert, one);
                ++copied;
                if (progress)
                    progress(copied, rows);
            }
            // A block goes in at once, but progress is still told row by row, so the caller sees
            // the same sequence of counts on either path.
            for (int r = 0; inserted && r < count; ++r) {
                ++copied;
                if (progress)
                    progress(copied, rows);
            }
            pending.clear();
        };
        while (legacy->next()) {
            // Counts from 1 and gives the record number in the message about a value that is too
            // long.
            ++read;
            for (std::size_t i = 0; i < sourceColumns.size(); ++i) {
                QVariant v = converted(legacy->value(sourceColumns[i]), types[i]);
                // Done before the substitute for nulls is put in, so a null is not turned into a
                // code of zeros.
                if (fillWhileCopied[i] && !v.isNull())
                    v = frame::zerarcodigo(v.toString(), 6);
                if (v.isNull())
                    v = emptyOf[i];
                // A longer text is refused, never cut: codes must stay whole.
                if (lengths[i] > 0 && v.typeId() == QMetaType::QString
                    && v.toString().size() > lengths[i])
                    throw Error(QStringLiteral("O valor \"%1\" do campo %2 (registro %3) tem %4 "
                                               "caracteres; %5 de %6 aceita %7.")
                                    .arg(v.toString(), QString::fromLatin1(t.pairs[i].source))
                                    .arg(read)
                                    .arg(v.toString().size())
                                    .arg(QString::fromLatin1(t.pairs[i].target), target)
                                    .arg(lengths[i]));
                // What the zero-fill after the copy would make of it, given now: updating
                // every new row again afterwards costs more than the copy itself. The
                // zero-fill still runs for the rows that were there before.
                if (fillAfter[i] && v.typeId() == QMetaType::QString) {
                    const QString text = v.toString();
                    // Only short text is filled, so a longer code passes unchanged: "12" becomes
                    // 000012, 1234567 stays. An empty text is left for the zero-fill after the
                    // copy.
                    if (!text.isEmpty() && text.size() < 6)
                        v = frame::zerarcodigo(text, 6);
                }
                pending << v;
            }
            // Has to follow the paired values, because `targets` lists the added columns in that
            // place and order.
            pending << fixed;
            if (pending.size() == perBlock * width)
                write();
        }
        // Writes the rows of the last, incomplete group; with nothing pending it does nothing.
        write();
        QStringList fill;
        for (const char *z : t.zeroFillAfter)
            fill << catalogueColumn(target, QString::fromLatin1(z));
        // Must come before the zero-fill. Afterwards the short codes would be gone from C000025,
        // and nothing would show which movements, bar codes and balance rows still carry them.
        if (into == quoted("C000025") && fill.contains(quoted("CODIGO")))
            followProductCodes(*m_connection, 6);
        zeroFillColumns(*m_connection, into, fill, 6);
        // The rows keep the legacy codes: the register's next code comes after them.
        static const QRegularExpression numbered(QStringLiteral("^C(\\d{6})$"));
        // C000025 gives the counter 000025. A target whose name has another form, or that has no
        // CODIGO column, leaves the counters alone.
        const auto tableNumber = numbered.match(target.toUpper());
        if (tableNumber.hasMatch() && column(*targetTable, QStringLiteral("CODIGO")))
            frame::passCounterOverCodes(*m_connection, tableNumber.captured(1), into);
        return copied;
    });
}

// Zero-fills one column to `zeros` characters and returns the values it then holds, in whatever
// order the database gives them. With `zeros` at 0 or below it only reads.
QStringList LegacySession::codificarCampos(const QString &tabela, const QString &campo, int zeros,
                                           const Progress &progress)
{
    const QString t = catalogueTable(tabela);
    const QString c = catalogueColumn(tabela, campo);
    if (t.isEmpty() || c.isEmpty())
        throw Error(QStringLiteral("Tabela ou campo inexistente: informe uma tabela e um campo "
                                   "do banco de dados."));
    return underSavepoint("LEGACY_CODIFICAR", [&] {
        if (zeros > 0)
            zeroFillColumns(*m_connection, t, {c}, zeros);
        QStringList values;
        QSqlQuery q = db::exec(*m_connection, QStringLiteral("select %1 from %2").arg(c, t));
        // A null is listed as an empty string, so the list has one entry for each row of the
        // table.
        while (q.next())
            values << q.value(0).toString();
        // Told only after all rows are read, since the total passed along is not known earlier.
        for (qsizetype i = 0; progress && i < values.size(); ++i)
            progress(static_cast<int>(i + 1), static_cast<int>(values.size()));
        return values;
    });
}

// Writes campo2, a blank and campo1, in that order, into `campo` of every row: "Rua" and "10" give
// "Rua 10". The right-hand side uses the values from before the update, so `campo` may itself be
// one of the two sources. Returns the number of rows changed.
int LegacySession::unificarCampos(const QString &tabela, const QString &campo2,
                                  const QString &campo1, const QString &campo)
{
    const QString t = catalogueTable(tabela);
    const QString c2 = catalogueColumn(tabela, campo2);
    const QString c1 = catalogueColumn(tabela, campo1);
    const QString c = catalogueColumn(tabela, campo);
    if (t.isEmpty() || c2.isEmpty() || c1.isEmpty() || c.isEmpty())
        throw Error(QStringLiteral("Tabela ou campo inexistente: informe uma tabela e campos "
                                   "do banco de dados."));
    return underSavepoint("LEGACY_UNIFICAR", [&] {
        // The casts let numbers and dates be joined as text. A null counts as empty, so two nulls
        // leave a single blank; a value too long for the cast raises an error and the whole step
        // is undone.
        return db::exec(*m_connection,
                        QStringLiteral("update %1 set %2 = coalesce(cast(%3 as varchar(400)), '')"
                                       " || ' ' || coalesce(cast(%4 as varchar(400)), '')")
                            .arg(t, c, c2, c1))
            .numRowsAffected();
    });
}

// The counter holds the next code to give, so the update raises it and the code returned is one
// less: at 7 it stores 8 and gives 000007. A null or a value below 1 is treated as 1, which stores
// 2 and gives 000001.
QString LegacySession::nextCode(const QString &counter)
{
    // The counter row is taken inside the session: the session may have reset it, and a
    // short transaction of its own would wait on that change.
    const QVariant next = db::scalar(
        *m_connection,
        QStringLiteral("update C000000 set sequencia = case when sequencia is null or"
                       " sequencia < 1 then 2 else sequencia + 1 end where codigo = ?"
                       " returning sequencia"),
        {counter});
    // No row came back, so this counter does not exist yet. It is created at 2 because code 1 is
    // given out right here.
    if (next.isNull() || !next.isValid()) {
        db::exec(
            *m_connection,
            QStringLiteral("insert into C000000 (codigo, tabela, sequencia) values (?, ?, 2)"),
            {counter, QStringLiteral("Criado Automaticamente")});
        return frame::zerarcodigo(QStringLiteral("1"), 6);
    }
    return frame::zerarcodigo(QString::number(next.toLongLong() - 1), 6);
}

// Inserts products with consecutive codes: 3 from 100 on gives 000100, 000101 and 000102. A
// failing insert undoes the whole batch. A quantity of 0 or less returns an empty list before the
// session is even checked.
QStringList LegacySession::criarProdutosEmBranco(int quantidade, int codigoInicial)
{
    if (quantidade <= 0)
        return {};
    return underSavepoint("LEGACY_BRANCO", [&] {
        QStringList codes;
        QStringList columns{QStringLiteral("CODIGO"), QStringLiteral("CODFORNECEDOR"),
                            QStringLiteral("CODGRUPO")};
        QStringList marks{QStringLiteral("?"), QStringLiteral("'000999'"),
                          QStringLiteral("'000001'")};
        QVariantList fixed;
        for (const auto &[name, empty] :
             requiredEmpties(*m_connection, QStringLiteral("C000025"))) {
            // These columns already have a value in the statement; naming one twice would make the
            // insert invalid.
            if (columns.contains(name, Qt::CaseInsensitive))
                continue;
            columns << QLatin1Char('"') + name + QLatin1Char('"');
            marks << QStringLiteral("?");
            fixed << empty;
        }
        QSqlQuery insert = db::prepare(*m_connection,
                                       QStringLiteral("insert into C000025 (%1) values (%2)")
                                           .arg(columns.join(u','), marks.join(u',')));
        for (int n = 0; n < quantidade; ++n) {
            const QString code = frame::zerarcodigo(QString::number(codigoInicial + n), 6);
            // The code first, then the constants, in the order of the question marks; the two
            // literal values take no parameter.
            db::bindAndExec(insert, QVariantList{code} + fixed);
            codes << code;
        }
        // codifica must never hand out one of these codes again.
        const qint64 past = qint64(codigoInicial) + quantidade;
        // The counter is only ever raised. One that stands beyond the batch stays there, since
        // setting it back would give out codes that are already taken.
        const int moved = db::exec(*m_connection,
                                   QStringLiteral("update C000000 set sequencia = ? where"
                                                  " codigo = '000025' and (sequencia is null or"
                                                  " sequencia < ?)"),
                                   {past, past})
                              .numRowsAffected();
        // No row changed can mean two things: the counter is already far enough, or it does not
        // exist. The count tells them apart, and only a missing counter is inserted.
        if (moved == 0
            && db::scalar(*m_connection,
                          QStringLiteral("select count(*) from C000000 where codigo = '000025'"))
                       .toInt()
                   == 0)
            db::exec(*m_connection,
                     QStringLiteral("insert into C000000 (codigo, tabela, sequencia) values"
                                    " ('000025', ?, ?)"),
                     {QStringLiteral("Criado Automaticamente"), past});
        return codes;
    });
}

// Deletes the chosen kinds of records up to and including the day `ate`. The kinds run one after
// another inside one savepoint, so a failure in a later one brings back the rows of the earlier
// ones.
void LegacySession::zerarMovimento(const QDate &ate, const Cleanup &what)
{
    underSavepoint("LEGACY_MOVIMENTO", [&] {
        const QVariantMap date{{QStringLiteral("datax"), ate}};
        if (what.caixa)
            db::execNamed(*m_connection,
                          QStringLiteral("delete from c000044 where data <= :datax"), date);
        // Only rows with situacao 2 go, and here the due date decides instead of the date of the
        // record.
        if (what.recebidas)
            db::execNamed(*m_connection,
                          QStringLiteral("delete from c000049 where data_vencimento <= :datax"
                                         " and situacao = 2"),
                          date);
        if (what.vendas)
            db::execNamed(*m_connection,
                          QStringLiteral("delete from c000048 where data <= :datax"), date);
        if (what.movimento) {
            // Shared by the sum and the delete, so that the sums cover exactly the rows that
            // disappear. Changing the choice in one place only would shift the stock.
            const QString chosen = QStringLiteral(
                "data <= :datax and cupom_modelo = '2D' and ((ecf_caixa = '' and ecf_serie = '')"
                " or (ecf_caixa is null and ecf_serie is null))");
            // What the movements did to each balance row, kept there once they are gone.
            std::vector<std::tuple<QVariant, QVariant, double>> effects;
            // Has to be read before the delete, as afterwards there is nothing left to add up.
            QSqlQuery q = db::execNamed(
                *m_connection,
                QStringLiteral("select codproduto, codfilial, sum(movimento_estoque) from"
                               " c000032 where %1 group by codproduto, codfilial")
                    .arg(chosen),
                date);
            while (q.next())
                effects.emplace_back(q.value(0), q.value(1), q.value(2).toDouble());
            db::execNamed(*m_connection, QStringLiteral("delete from c000032 where ") + chosen,
                          date);
            for (const auto &[produto, filial, sum] : effects) {
                if (sum == 0)
                    continue;
                // The triggers take the deleted movements off the balance row, and this puts their
                // net effect back as initial stock. With movements of +10 and -4 the row had
                // entries 10, exits 4 and stock 6; the delete brings these to 0, and adding 6 to
                // both columns leaves initial stock 6 and current stock 6.
                db::exec(*m_connection,
                         QStringLiteral("update c000100 set"
                                        " ESTOQUE_INICIAL = coalesce(ESTOQUE_INICIAL, 0) + ?,"
                                        " ESTOQUE_ATUAL = coalesce(ESTOQUE_ATUAL, 0) + ?"
                                        " where codproduto = ? and ")
                             + db::Dialect(*m_connection)
                                   .same(QStringLiteral("codfilial"), QStringLiteral("?")),
                         {sum, sum, produto, filial});
            }
        }
        // There is nothing to report, but underSavepoint needs a value to hand back.
        return 0;
    });
}

// Gives a new code to each row whose codigo is null or empty and returns how many there were. The
// codes come from counter 000032 whatever table is named.
int LegacySession::ajustarCodigosItens(
    const QString &tabela, const std::function<void(const QString &code, int count)> &given)
{
    const QString t = catalogueTable(tabela);
    if (t.isEmpty())
        throw Error(QStringLiteral("Tabela %1 não existe.").arg(tabela));
    return underSavepoint("LEGACY_ITENS", [&] {
        const QString empty = QStringLiteral("(codigo is null or codigo = '')");
        const int count = db::scalar(
                              *m_connection,
                              QStringLiteral("select count(*) from %1 where %2").arg(t, empty))
                              .toInt();
        // Limited to one row per run. A row that has its code no longer matches the condition, so
        // the next run takes another one, and after `count` runs none is left.
        QSqlQuery one = db::prepare(
            *m_connection,
            db::Dialect(*m_connection)
                .limited(QStringLiteral("update %1 set codigo = ? where %2").arg(t, empty), 1));
        for (int i = 0; i < count; ++i) {
            const QString code = nextCode(QStringLiteral("000032"));
            db::bindAndExec(one, {code});
            // Called after each row with the new code and the total, so the caller can show both
            // the code and how far the work is.
            if (given)
                given(code, count);
        }
        return count;
    });
}

// Rebuilds the balance rows from the movements in two phases: all figures are gathered in memory
// first, then written product by product in code order. The old totals in c000100 are not read,
// only which product and branch rows exist. Returns the number of products handled.
int LegacySession::ajustarEstoque(const Progress &progress)
{
    // One balance row per product and branch, as the triggers keep them: each row gets the
    // movements of its branch, and the product's first row (the one without a branch first)
    // also its register stock as the initial stock.
    struct Row
    {
        QVariant filial;
        double entradas = 0;
        double saidas = 0;
    };
    // A null branch matches only another null; other values are compared as text, so a difference
    // in type between the two tables does not matter.
    const auto sameBranch = [](const QVariant &a, const QVariant &b) {
        return a.isNull() ? b.isNull() : (!b.isNull() && a.toString() == b.toString());
    };
    return underSavepoint("LEGACY_ESTOQUE", [&] {
        std::map<QString, std::vector<Row>> rows;
        // "nulls first" puts the row without a branch at the head of each product's list, and the
        // head is what receives the register stock further down.
        QSqlQuery existing = db::exec(
            *m_connection, QStringLiteral("select codproduto, codfilial from c000100"
                                          " order by codproduto, codfilial nulls first"));
        while (existing.next())
            rows[existing.value(0).toString()].push_back({existing.value(1)});
        // Entries and exits are summed apart, both as positive numbers: +10, +2 and -4 give 12 and
        // 4.
        QSqlQuery m = db::exec(
            *m_connection,
            QStringLiteral(
                "select codproduto, codfilial,"
                " sum(case when movimento_estoque > 0 then movimento_estoque else 0 end),"
                " sum(case when movimento_estoque < 0 then -movimento_estoque else 0 end)"
                " from c000032 group by codproduto, codfilial"));
        while (m.next()) {
            std::vector<Row> &product = rows[m.value(0).toString()];
            const QVariant filial = m.value(1);
            auto it = std::find_if(product.begin(), product.end(),
                                   [&](const Row &r) { return sameBranch(r.filial, filial); });
            if (it == product.end()) {
                // A branch with movements but no balance row goes to the end, so it does not
                // displace an existing first row. push_back may move the elements, hence the
                // iterator is set anew.
                product.push_back({filial});
                it = product.end() - 1;
            }
            it->entradas += m.value(2).toDouble();
            it->saidas += m.value(3).toDouble();
        }
        std::vector<std::pair<QString, double>> products;
        QSqlQuery p = db::exec(
            *m_connection, QStringLiteral("select codigo, estoque from c000025 order by codigo"));
        while (p.next())
            products.emplace_back(p.value(0).toString(), p.value(1).toDouble());
        QSqlQuery update = db::prepare(
            *m_connection,
            QStringLiteral("update c000100 set ESTOQUE_INICIAL = ?, ENTRADAS = ?, SAIDAS = ?,"
                           " ESTOQUE_ATUAL = ? where codproduto = ? and codfilial is not"
                           " distinct from ?"));
        QSqlQuery insert = db::prepare(
            *m_connection,
            QStringLiteral("insert into c000100 (CODPRODUTO, CODFILIAL, ESTOQUE_INICIAL, ENTRADAS,"
                           " SAIDAS, ESTOQUE_ATUAL) values (?, ?, ?, ?, ?, ?)"));
        int done = 0;
        // Goes by the product register, so balance rows and movements under a code that has no
        // product are left as they are.
        for (const auto &[codigo, estoque] : products) {
            std::vector<Row> &product = rows[codigo];
            // A product with neither balance row nor movements still gets one row, without a
            // branch, to carry its register stock.
            if (product.empty())
                product.push_back({QVariant()});
            bool first = true;
            for (const Row &r : product) {
                // The register stock counts once per product. With stock 5, entries 10 and exits
                // 4, the first row ends at 10 + 5 - 4 = 11; a second branch with entries 3 starts
                // from 0 and ends at 3.
                const double inicial = first ? estoque : 0.0;
                first = false;
                const double atual = r.entradas + inicial - r.saidas;
                db::bindAndExec(update, {inicial, r.entradas, r.saidas, atual, codigo, r.filial});
                // No row matched this product and branch, so the row came from the movements or
                // was made up above and has to be inserted.
                if (update.numRowsAffected() == 0)
                    db::bindAndExec(insert,
                                    {codigo, r.filial, inicial, r.entradas, r.saidas, atual});
            }
            ++done;
            if (progress)
                progress(done, static_cast<int>(products.size()));
        }
        return done;
    });
}

} // namespace kd::exchange::legacy
