/*
 * Brings a database up to the catalogue: it adds missing tables, columns, indexes, keys, routines
 * and generators, widens columns that hold less, corrects some stored values and writes the
 * starting rows. schemaIncomplete() is a quick check of whether that is needed, and updateSchema()
 * runs it through a SchemaUpdate. run() fixes the order of the steps, which compare the catalogue
 * with m_structure, a snapshot that must be read again after tables change. The steps look for
 * what is already there, so a stopped update can be run again. Statements mostly go through
 * execute(), which commits and records them; a failure becomes a SchemaError and ends the run.
 */
#include "frame/schema/schemaupdate.h"

#include "frame/schema/catalogue.h"
#include "frame/schema/changelog.h"
#include "frame/schema/cityseed.h"
#include "frame/schema/ddl.h"
#include "frame/schema/firebirdddl.h"
#include "frame/schema/indexes.h"
#include "frame/schema/referencelists.h"
#include "frame/schema/schemaerror.h"
#include "frame/schema/searchindex.h"
#include "frame/schema/seedrows.h"
#include "frame/schema/stockbalance.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/handletransaction.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>

namespace kd::schema {

namespace {

// A string_view need not end in a null byte, so its size is passed along.
QString latin1Text(std::string_view s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Compares only what matters to the type: length for text, precision and scale for numerics,
// digits of the second for times; other types match by type alone. A false result leads to a note
// in noteDifferences(), not to a change.
bool sameShape(const Column &c, const ExistingColumn &e, Dialect dialect)
{
    if (c.type != e.type)
        return false;
    switch (c.type) {
    case ColumnType::Text:
        return c.length == e.length;
    case ColumnType::Float:
        // A catalogue precision of 0 prescribes no scale, so the scale found in the database is
        // then not compared.
        return storedPrecision(c, dialect) == e.precision
               && (c.precision == 0 || c.scale == e.scale);
    case ColumnType::DateTime:
    case ColumnType::Time:
        return fractionDigits(c, dialect) == e.fraction;
    default:
        return true;
    }
}

// A column that holds less than the catalogue's and takes its type without losing a value:
// a shorter text, an exact numeric of fewer digits with the same scale, a timestamp or time
// that keeps fewer fractions of a second.
bool narrower(const Column &c, const ExistingColumn &e, Dialect dialect)
{
    if (c.type != e.type)
        return false;
    switch (c.type) {
    case ColumnType::Text:
        return e.length < c.length;
    case ColumnType::Float:
        // The scale must be equal, because more decimals within the same precision leave fewer
        // digits before the point. With a stored precision of 15, a (10,2) column counts as
        // narrower than (15,2), while a (10,4) one does not.
        return c.precision > 0 && e.precision > 0 && e.scale == c.scale
               && e.precision < storedPrecision(c, dialect);
    case ColumnType::DateTime:
    case ColumnType::Time:
        return e.fraction < fractionDigits(c, dialect);
    default:
        return false;
    }
}

} // namespace

// Only "mysql", in any letter case, selects MariaDB; every other text, an empty one included, is
// taken for Firebird.
Dialect dialectOf(const QString &protocol)
{
    return protocol.compare(QLatin1String("mysql"), Qt::CaseInsensitive) == 0 ? Dialect::MariaDb
                                                                              : Dialect::Firebird;
}

// Runs the whole update on the caller's connection and returns the list of executed statements.
// The notes gathered on the way are not part of the result.
QStringList updateSchema(db::Connection &connection, const QString &citiesFile,
                         ReferenceLists lists)
{
    // The steps open and commit transactions of their own, one per statement or per list, so the
    // caller must not hold one on this connection.
    if (connection.inTransaction()) {
        throw SchemaError(QStringLiteral("The schema update needs a connection without an open"
                                         " transaction"),
                          {});
    }
    SchemaUpdate update(connection.sql(),
                        connection.isMySql() ? Dialect::MariaDb : Dialect::Firebird);
    update.setCitiesFile(citiesFile.isEmpty() ? defaultCitiesFile() : citiesFile);
    update.setReferenceLists(lists == ReferenceLists::Seeded);
    update.run();
    return update.executed();
}

// Looks only at table names and the issuer row and changes nothing. A missing column, index or
// trigger in an otherwise finished database is not noticed here.
bool schemaIncomplete(db::Connection &connection)
{
    const bool mariaDb = connection.isMySql();
    // Firebird pads the names in its system tables with blanks, hence the TRIM, and a NULL system
    // flag counts as a user table. MariaDB is limited to the current database, as its information
    // schema covers the others too.
    const QString tablesSql = mariaDb ? QStringLiteral(
                                  "SELECT UPPER(TABLE_NAME) FROM INFORMATION_SCHEMA.TABLES "
                                  "WHERE TABLE_SCHEMA = DATABASE()")
                                      : QStringLiteral(
                                          "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    QSqlQuery q(connection.sql());
    if (!q.exec(tablesSql))
        throw SchemaError(q.lastError().text(), tablesSql);
    QSet<QString> present;
    while (q.next())
        present.insert(q.value(0).toString().trimmed().toUpper());
    q.finish();
    // One missing table settles the answer, and the issuer row is then not asked for.
    for (const Table &table : catalogue()) {
        if (!present.contains(latin1Text(table.name).toUpper()))
            return true;
    }
    // The issuer row is the update's last write: an update stopped on the way has none yet.
    const QString issuerSql = QStringLiteral("SELECT COUNT(*) FROM ")
                              + quoted(QStringLiteral("C999999"),
                                       mariaDb ? Dialect::MariaDb : Dialect::Firebird);
    if (!q.exec(issuerSql))
        throw SchemaError(q.lastError().text(), issuerSql);
    const bool incomplete = !q.next() || q.value(0).toLongLong() == 0;
    q.finish();
    return incomplete;
}

// QSqlDatabase is a handle to a shared connection, so the session mode set in run() also applies
// to the queries of the other steps.
SchemaUpdate::SchemaUpdate(const QSqlDatabase &db, Dialect dialect)
    : m_db(db)
    , m_dialect(dialect)
{
}

// The order of the steps matters: tables come before the indexes, triggers and rows that need
// them, and the seed rows come last. When a step throws, what was committed before it stays in the
// database, and the next run finds it there and goes on from that point.
void SchemaUpdate::run()
{
    m_executed.clear();
    m_notes.clear();
    // InnoDB's strict mode refuses wide tables such as c000001 by their worst-case row size,
    // which no real row comes near; the session goes back to its own mode afterwards.
    QVariant strictMode;
    if (m_dialect == Dialect::MariaDb) {
        QSqlQuery q(m_db);
        // If the mode cannot be read, strictMode stays invalid and restore leaves the session
        // alone. Neither query is checked for failure, so a server that does not know the variable
        // does not stop the update here.
        if (q.exec(QStringLiteral("SELECT @@SESSION.innodb_strict_mode")) && q.next())
            strictMode = q.value(0);
        q.exec(QStringLiteral("SET SESSION innodb_strict_mode = 0"));
    }
    // Used on both ways out of run(). The result of its query is ignored, so a failed restore
    // cannot take the place of the exception being passed on.
    const auto restore = [&] {
        if (strictMode.isValid()) {
            QSqlQuery q(m_db);
            q.exec(QStringLiteral("SET SESSION innodb_strict_mode = %1")
                       .arg(strictMode.toInt() ? 1 : 0));
        }
    };
    try {
        refresh();
        createTablesAndColumns();
        createSearchTables();
        // The tables and columns just made are missing from the first snapshot. Without this
        // second reading the later steps would take them for absent and skip their indexes,
        // routines and rows.
        refresh();
        widenColumns();
        // After the widening, so that only the differences that remain are noted.
        noteDifferences();
        createIndexesAndKeys();
        createStockRoutines();
        createChangeLogRoutines();
        createSearchIndexes();
        // Before the seed rows, which are the last step a start looks for.
        createCities();
        createReferenceLists();
        createYieldLotCounter();
        createManifestationGenerator();
        createFuelGenerators();
        moveCompanyStreetNumbers();
        padSevenDigitCeps();
        createSeedRows();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Replaces the whole snapshot. Pointers got from m_structure.table() before this call must not be
// used after it.
void SchemaUpdate::refresh()
{
    m_structure = readStructure(m_db, m_dialect);
}

// Runs one statement, commits it and then records it; the values are bound in order to its
// question marks. On failure it throws a SchemaError with the driver's text and the SQL, and the
// statement is not recorded.
void SchemaUpdate::execute(const QString &sql, const QVariantList &values)
{
    // executeFirebirdDdl() reports a failure as a non-empty text instead of throwing. Data
    // statements without values, such as the CEP update or the emptying of a search table, take
    // this way on Firebird too.
    if (m_dialect == Dialect::Firebird && values.isEmpty()) {
        const QString error = executeFirebirdDdl(m_db, sql);
        if (!error.isEmpty())
            throw SchemaError(error, sql);
        executed(sql);
        return;
    }
    // Each statement in a transaction of its own, so that a failed commit is seen.
    std::optional<db::HandleTransaction> work;
    // The optional lets the transaction be opened inside the try and still live until the commit
    // further down.
    try {
        work.emplace(m_db);
    } catch (const db::Error &e) {
        throw SchemaError(e.text(), sql);
    }
    QSqlQuery q(m_db);
    bool ok = false;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        // A failed prepare is remembered in ok, so the statement is not run and the prepare's
        // error is the one reported.
        ok = ok && q.exec();
    }
    // Throwing here leaves `work` uncommitted, and it rolls back as it goes out of scope.
    if (!ok)
        throw SchemaError(q.lastError().text(), sql);
    // A statement such as SELECT SETVAL leaves a result open; it is released before the commit.
    q.finish();
    try {
        work->commit();
    } catch (const db::Error &e) {
        throw SchemaError(e.text(), sql);
    }
    executed(sql);
}

// execute() and createReferenceLists() call this after their commit, so the callback hears of work
// that is already permanent. An exception thrown by the callback ends the run but does not undo
// that statement.
void SchemaUpdate::executed(const QString &sql)
{
    m_executed << sql;
    if (m_afterStatement)
        m_afterStatement(sql);
}

// Creates a missing table whole and gives an existing one all its missing columns in a single
// statement. Only the catalogue's columns are looked up, so extra columns in the database are left
// alone.
void SchemaUpdate::createTablesAndColumns()
{
    for (const Table &t : catalogue()) {
        const QString name = latin1Text(t.name);
        const ExistingTable *existing = m_structure.table(name);
        if (!existing) {
            createTable(t);
            // Only a C000100 made in this run gets the balance key here; an existing one is not
            // given it by this step.
            if (name == QLatin1String("C000100"))
                execute(balanceKeyStatement(m_dialect));
            continue;
        }
        QList<const Column *> missing;
        for (const Column &c : t.columns) {
            if (!existing->column(latin1Text(c.name)))
                missing << &c;
        }
        if (!missing.isEmpty()) {
            // A required column joins a table that may hold rows: it comes in nullable.
            for (const Column *c : missing) {
                if (c->required || c->key)
                    m_notes << QStringLiteral("%1.%2: added as nullable")
                                   .arg(name, latin1Text(c->name));
            }
            execute(addColumnsStatement(existing->name, missing, m_dialect));
        }
    }
}

// On MariaDB the first failure is final. On Firebird the creation is tried once more after a
// throw-away table has been made and dropped, and a second failure goes to the caller.
void SchemaUpdate::createTable(const Table &table)
{
    const QString sql = createTableStatement(table, m_dialect);
    try {
        execute(sql);
    } catch (const SchemaError &) {
        if (m_dialect != Dialect::Firebird)
            throw;
        // A start killed while the engine committed a new table leaves that table's pages
        // behind under the next relation number, and every later table meant to take the
        // number fails on them ("cannot create index"). A table made and dropped at once
        // takes the number and frees those pages with its own; the next number is clean.
        const QString slot = QStringLiteral("KARDOMIR_SLOT");
        // The result is ignored on purpose: usually there is no such table and the drop simply
        // fails.
        executeFirebirdDdl(m_db, QStringLiteral("DROP TABLE %1").arg(slot)); // one left before
        // If even the throw-away table cannot be made, `throw;` passes on the first error, the one
        // about the table that was really wanted.
        if (!executeFirebirdDdl(m_db, QStringLiteral("CREATE TABLE %1 (X INTEGER)").arg(slot))
                 .isEmpty()) {
            throw;
        }
        const QString dropped = executeFirebirdDdl(m_db,
                                                   QStringLiteral("DROP TABLE %1").arg(slot));
        if (!dropped.isEmpty())
            throw SchemaError(dropped, QStringLiteral("DROP TABLE %1").arg(slot));
        execute(sql);
    }
}

// Collects the narrower columns of a table and changes them in one statement. A text of 30 becomes
// 60 when the catalogue says 60; a text of 80 is not narrower and stays as it is.
void SchemaUpdate::widenColumns()
{
    bool widened = false;
    for (const Table &t : catalogue()) {
        const ExistingTable *existing = m_structure.table(latin1Text(t.name));
        if (!existing)
            continue;
        QList<WidenedColumn> columns;
        for (const Column &c : t.columns) {
            const ExistingColumn *e = existing->column(latin1Text(c.name));
            // The third value is the NOT NULL state found in the database, not what the catalogue
            // requires.
            if (e && narrower(c, *e, m_dialect))
                columns.append({e->name, &c, e->notNull});
        }
        if (columns.isEmpty())
            continue;
        execute(widenColumnsStatement(existing->name, columns, m_dialect));
        widened = true;
    }
    // The snapshot still holds the old sizes; without a new reading noteDifferences() would report
    // columns that have just been widened.
    if (widened)
        refresh();
}

// Writes notes and changes nothing. A column wider than the catalogue's or of another type ends up
// here, since widenColumns() leaves both alone; a column that is absent gets no note.
void SchemaUpdate::noteDifferences()
{
    for (const Table &t : catalogue()) {
        const QString name = latin1Text(t.name);
        const ExistingTable *existing = m_structure.table(name);
        if (!existing)
            continue;
        for (const Column &c : t.columns) {
            const ExistingColumn *e = existing->column(latin1Text(c.name));
            if (e && !sameShape(c, *e, m_dialect)) {
                m_notes << QStringLiteral("%1.%2: %3 in the database, %4 in the catalogue")
                               .arg(name, latin1Text(c.name), e->nativeType,
                                    columnType(c, m_dialect));
            }
        }
        if (hasEnforcedKey(t) && !existing->hasPrimaryKey)
            m_notes << QStringLiteral("%1: no primary key in the database").arg(name);
    }
}

// An entry whose table or column is absent is skipped. Indexes and keys are recognised by the
// columns they cover, so one that was made under another name counts as present and is not made
// twice.
void SchemaUpdate::createIndexesAndKeys()
{
    for (const LookupIndex &i : lookupIndexes()) {
        const ExistingTable *t = m_structure.table(latin1Text(i.table));
        if (!t)
            continue;
        // An entry may name several columns separated by commas. The index is made only when all
        // of them exist, and the text is split without trimming, so it should hold no blanks.
        const QStringList columns = latin1Text(i.columns).split(QLatin1Char(','));
        bool present = true;
        for (const QString &c : columns)
            present = present && t->column(c);
        if (present && !t->hasIndexOn(columns))
            execute(createIndexStatement(t->name, columns, m_dialect));
    }
    if (m_dialect == Dialect::Firebird) {
        for (const UpperIndex &i : upperIndexes()) {
            const ExistingTable *t = m_structure.table(latin1Text(i.table));
            const QString column = latin1Text(i.column);
            // The name is checked as well as the column, because an index of that name built on
            // something else would make the creation fail.
            if (!t || !t->column(column) || t->hasUpperIndexOn(column)
                || t->index(upperIndexName(t->name, column)))
                continue;
            execute(createUpperIndexStatement(t->name, column));
        }
    }
    for (const UniqueKey &k : uniqueKeys()) {
        const ExistingTable *t = m_structure.table(latin1Text(k.table));
        const QString column = latin1Text(k.column);
        if (t && t->column(column) && !t->hasUniqueOn(column))
            execute(uniqueKeyStatement(t->name, column, m_dialect));
    }
    for (const ForeignKey &k : foreignKeys()) {
        const ExistingTable *t = m_structure.table(latin1Text(k.table));
        const ExistingTable *r = m_structure.table(latin1Text(k.referencedTable));
        const QString column = latin1Text(k.column);
        const QString target = latin1Text(k.referencedColumn);
        // A foreign key already on the column is kept, whatever table it refers to.
        if (!t || !r || !t->column(column) || t->hasForeignKeyOn(column))
            continue;
        // The reference needs a key on the other side; an older table without one is noted.
        if (!r->hasUniqueOn(target)) {
            m_notes << QStringLiteral("%1.%2: no key on %3.%4 to refer to")
                           .arg(t->name, column, r->name, target);
            continue;
        }
        execute(foreignKeyStatement(k, t->name, r->name, m_dialect));
    }
}

// Does nothing unless both tables exist. A routine is recognised by its name alone, so a changed
// body under an existing name does not replace the one in the database.
void SchemaUpdate::createStockRoutines()
{
    if (!m_structure.table(QStringLiteral("C000032"))
        || !m_structure.table(QStringLiteral("C000100")))
        return;
    for (const StockRoutine &r : stockBalanceRoutines(m_dialect)) {
        const QStringList &present = r.isProcedure ? m_structure.procedures : m_structure.triggers;
        if (!present.contains(r.name, Qt::CaseInsensitive))
            execute(r.sql);
    }
}

// The change log's generator starts above the highest stored code, so no code repeats.
void SchemaUpdate::createChangeLogRoutines()
{
    // All four tables are needed: if one is absent, neither the generator nor any trigger is made.
    const QStringList logged{QStringLiteral("C000058"), QStringLiteral("C000025"),
                             QStringLiteral("C000055"), QStringLiteral("C000007")};
    for (const QString &name : logged) {
        if (!m_structure.table(name))
            return;
    }
    QSqlQuery q(m_db);
    if (!q.exec(changeLogGeneratorExistsQuery(m_dialect)))
        throw SchemaError(q.lastError().text(), q.lastQuery());
    const bool generatorThere = q.next() && q.value(0).toLongLong() > 0;
    q.finish();
    if (!generatorThere) {
        qint64 highest = 0;
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2")
                        .arg(quoted(QStringLiteral("CODIGO"), m_dialect),
                             quoted(QStringLiteral("C000058"), m_dialect))))
            throw SchemaError(q.lastError().text(), q.lastQuery());
        // The codes are parsed one by one because a maximum over text would put "9" above "10".
        // Codes "000007", "000012" and "X1" give 12, so the generator starts at 13; with no
        // numeric code it starts at 1.
        while (q.next()) {
            bool ok = false;
            const qint64 n = q.value(0).toString().trimmed().toLongLong(&ok);
            if (ok)
                highest = std::max(highest, n);
        }
        q.finish();
        for (const QString &sql : changeLogGeneratorStatements(m_dialect, highest + 1))
            execute(sql);
    }
    // Checked apart from the generator, so a run that stopped between the two is completed by the
    // next one.
    for (const ChangeLogRoutine &r : changeLogTriggers(m_dialect)) {
        if (!m_structure.triggers.contains(r.name, Qt::CaseInsensitive))
            execute(r.sql);
    }
}

// The tables of the search indexes come with the catalogue's; their upkeep with the routines.
void SchemaUpdate::createSearchTables()
{
    for (const SearchIndex &index : searchIndexes()) {
        if (m_structure.table(QLatin1String(index.pieces)))
            continue;
        // Only the table is made at this point. The procedures, triggers, fill and ordered index
        // wait for createSearchIndexes(), which runs after the new table has entered the snapshot.
        for (const SearchIndexStatement &s : searchIndexStatements(index, m_dialect)) {
            if (s.kind == SearchIndexStatement::Table)
                execute(s.sql);
        }
    }
}

// Works in one of two ways for each index. Without the ordered index it rebuilds: the old form's
// parts go, then routines, pieces and ordered index are made. With it, only missing routines are
// added, and the pieces are written again only if a trigger was missing. The ordered index marks a
// finished rebuild, so it must stay the last thing made.
void SchemaUpdate::createSearchIndexes()
{
    for (const SearchIndex &index : searchIndexes()) {
        const ExistingTable *t = m_structure.table(QLatin1String(index.table));
        const ExistingTable *pieces = m_structure.table(QLatin1String(index.pieces));
        if (!t || !t->column(QLatin1String(index.textColumn)) || !pieces)
            continue;
        // Without its ordered index the table is new, of the form that kept no text, or its
        // rebuild stopped: the upkeep is made again and the pieces with it.
        const bool rebuild = !pieces->index(searchIndexOrderName(index));
        if (rebuild) {
            if (!pieces->column(QLatin1String(kSearchIndexTextColumn)))
                execute(searchIndexTextColumn(index, m_dialect));
            // Looks for the statement's name among things of its own kind; a kind that is neither
            // trigger nor procedure is taken for an index of the pieces table. Old-form statements
            // whose object is absent are thus not run.
            const auto present = [&](const SearchIndexStatement &s) {
                switch (s.kind) {
                case SearchIndexStatement::Trigger:
                    return m_structure.triggers.contains(s.name, Qt::CaseInsensitive);
                case SearchIndexStatement::Procedure:
                    return m_structure.procedures.contains(s.name, Qt::CaseInsensitive);
                default:
                    return pieces->index(s.name) != nullptr;
                }
            };
            for (const SearchIndexStatement &s : searchIndexOldForm(index, m_dialect)) {
                if (present(s))
                    execute(s.sql);
            }
        }
        // Set when the first trigger is made and read by the Fill case, so the statements must
        // list the triggers before the fill.
        bool triggersMade = false;
        for (const SearchIndexStatement &s : searchIndexStatements(index, m_dialect)) {
            // Within this switch, `continue` skips the statement, while `break` leads to the
            // execute() below it.
            switch (s.kind) {
            case SearchIndexStatement::Table:
                continue;
            case SearchIndexStatement::Procedure:
                if (!rebuild && m_structure.procedures.contains(s.name, Qt::CaseInsensitive))
                    continue;
                break;
            case SearchIndexStatement::Trigger:
                if (!rebuild && m_structure.triggers.contains(s.name, Qt::CaseInsensitive))
                    continue;
                // Pieces written while no trigger kept them may be stale: all are made again.
                if (!triggersMade)
                    execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(index.pieces)));
                triggersMade = true;
                break;
            // No trigger was made, so the pieces were not emptied, and a fill would write rows
            // that are already there.
            case SearchIndexStatement::Fill:
                if (!triggersMade)
                    continue;
                break;
            case SearchIndexStatement::OrderIndex:
                // After the fill: one pass over the pieces instead of an entry per insert.
                if (!rebuild)
                    continue;
                break;
            }
            execute(s.sql);
        }
    }
}

// Skipped without a file path or without the table. seedCities() does its own writing; the text
// recorded is a short mark rather than the SQL that ran, and it is added only when the returned
// count is above zero.
void SchemaUpdate::createCities()
{
    if (m_citiesFile.isEmpty() || !m_structure.table(QStringLiteral("C000006")))
        return;
    if (seedCities(m_db, m_dialect, m_citiesFile) > 0)
        executed(QStringLiteral("INSERT INTO C000006 ..."));
}

// For each list, checks the table, its columns and that it is empty, then writes the rows and
// moves the counter in one transaction. Rows and counter must stay together, or a stop between
// them would leave codes in use that the counter still hands out.
void SchemaUpdate::createReferenceLists()
{
    if (!m_referenceLists)
        return;
    for (const ReferenceList &list : referenceLists()) {
        const ExistingTable *t = m_structure.table(list.table);
        if (!t)
            continue;
        // A list needs all its columns, unlike createSeedRow(), which leaves out the absent ones
        // and writes the rest.
        bool complete = true;
        for (const QString &column : list.columns)
            complete = complete && t->column(column);
        if (!complete)
            continue;
        const QString table = quoted(t->name, m_dialect);
        QSqlQuery q(m_db);
        const QString check = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
        if (!q.exec(check))
            throw SchemaError(q.lastError().text(), check);
        const bool empty = q.next() && q.value(0).toLongLong() == 0;
        q.finish();
        if (!empty)
            continue;

        // Gives one question mark per column: the CSOSN list, with two columns, ends in VALUES (?,
        // ?). The same text then serves all rows of the list.
        QStringList columns;
        QStringList marks;
        for (const QString &column : list.columns) {
            columns << quoted(column, m_dialect);
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, columns.join(QStringLiteral(", ")),
                                        marks.join(QStringLiteral(", ")));
        // The whole list or nothing: a run stopped half-way finds the table empty again.
        std::optional<db::HandleTransaction> work;
        try {
            work.emplace(m_db);
        } catch (const db::Error &e) {
            throw SchemaError(e.text(), insert);
        }
        QSqlQuery ins(m_db);
        const auto run = [&](const QString &sql, const QVariantList &values) {
            // A failure leaves the list's transaction to roll back with `work`.
            if (!ins.prepare(sql))
                throw SchemaError(ins.lastError().text(), sql);
            for (int i = 0; i < values.size(); ++i)
                ins.bindValue(i, values.at(i));
            if (!ins.exec())
                throw SchemaError(ins.lastError().text(), sql);
        };
        for (const QVariantList &row : list.rows)
            run(insert, row);
        if (!list.counter.isEmpty()) {
            // The codes of the list were never handed out: the counter moves past them.
            const QString counters = quoted(QStringLiteral("C000000"), m_dialect);
            const QString code = quoted(QStringLiteral("CODIGO"), m_dialect);
            const QString next = quoted(QStringLiteral("SEQUENCIA"), m_dialect);
            // The counter holds the next code to hand out: 16 payment forms use 000001 to 000016,
            // so it is set to 17.
            const int after = int(list.rows.size()) + 1;
            run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(counters, code),
                {list.counter});
            const bool present = ins.next() && ins.value(0).toLongLong() > 0;
            ins.finish();
            if (present) {
                // Only raises the counter: with 17 as the new value, a stored 5 or NULL becomes 17
                // and a stored 40 stays.
                run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND (%2 IS NULL OR %2 < ?)")
                        .arg(counters, next, code),
                    {after, list.counter, after});
            } else {
                run(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                        .arg(counters, code, quoted(QStringLiteral("TABELA"), m_dialect), next),
                    {list.counter, list.counterName, after});
            }
        }
        ins.finish();
        try {
            work->commit();
        } catch (const db::Error &e) {
            throw SchemaError(e.text(), insert);
        }
        // One record stands for the whole list; the statement that moved the counter is not
        // recorded.
        executed(insert);
    }
}

// SEQUENCIA is the next lot to hand out. Lots "3", "7" and "A9" give a highest of 7: a missing
// counter is inserted with 8, a stored 7 or less is raised to 8, and a stored 20 stays.
void SchemaUpdate::createYieldLotCounter()
{
    // Yield lots were numbered from the highest stored one; the counter that numbers them
    // now starts above it, so no stored lot is handed out again.
    const ExistingTable *lots = m_structure.table(QStringLiteral("C000093"));
    const ExistingTable *counters = m_structure.table(QStringLiteral("C000000"));
    if (!lots || !counters)
        return;
    qint64 highest = 0;
    {
        // In a block of its own, so that this query is closed before execute() opens a
        // transaction.
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2")
                        .arg(quoted(QStringLiteral("LOTE"), m_dialect),
                             quoted(lots->name, m_dialect))))
            throw SchemaError(q.lastError().text(), q.lastQuery());
        while (q.next()) {
            bool ok = false;
            const qint64 n = q.value(0).toString().trimmed().toLongLong(&ok);
            if (ok)
                highest = std::max(highest, n);
        }
    }
    const QString table = quoted(counters->name, m_dialect);
    const QString code = quoted(QStringLiteral("CODIGO"), m_dialect);
    const QString next = quoted(QStringLiteral("SEQUENCIA"), m_dialect);
    const QString counter = QStringLiteral("000093");
    QSqlQuery q(m_db);
    if (!q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(next, table, code)))
        throw SchemaError(q.lastError().text(), q.lastQuery());
    q.addBindValue(counter);
    if (!q.exec())
        throw SchemaError(q.lastError().text(), q.lastQuery());
    const bool present = q.next();
    // A NULL sequence reads as 0, which is not above the highest lot, so it is set even when no
    // lot is stored: the counter then becomes 1.
    const qint64 stored = present ? q.value(0).toLongLong() : 0;
    q.finish();
    if (!present) {
        execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                    .arg(table, code, quoted(QStringLiteral("TABELA"), m_dialect), next),
                {counter, QStringLiteral("C000093"), highest + 1});
    } else if (stored <= highest) {
        execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, next, code),
                {highest + 1, counter});
    }
}

void SchemaUpdate::createManifestationGenerator()
{
    // The rows of the distribution service are numbered by the database, above the highest
    // row stored before the generator existed.
    createGenerator(manifestationGeneratorName(), QStringLiteral("NOTAS_MANIFESTACAO"),
                    QStringLiteral("COD"));
}

// Each table gets a generator of its own, and createGenerator() returns at once for a table that
// does not exist.
void SchemaUpdate::createFuelGenerators()
{
    for (const char *table : {"P000001", "P000002", "P000003"}) {
        const QString name = QString::fromLatin1(table);
        createGenerator(fuelGeneratorName(name), name, QStringLiteral("CODIGO"));
    }
}

// Creates the generator if it is missing and raises one that lags behind the highest key, but does
// not lower it. Firebird stores the last number given, so it is set to the highest key; a new
// MariaDB sequence is started with the next number, so it gets one more. With a highest key of 41,
// both give 42 next.
void SchemaUpdate::createGenerator(const QString &name, const QString &table,
                                   const QString &column)
{
    // A generator numbers the table's key above the highest row stored before it existed.
    const ExistingTable *rows = m_structure.table(table);
    if (!rows)
        return;
    // Returns the first value of the first row. No row gives an invalid QVariant and MAX over an
    // empty table gives NULL; both read as 0, so numbering then starts at 1.
    const auto scalarOf = [this](const QString &sql, const QVariantList &values) {
        QSqlQuery q(m_db);
        bool ok = q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!ok || !q.exec())
            throw SchemaError(q.lastError().text(), sql);
        return q.next() ? q.value(0) : QVariant();
    };
    const qint64 highest = scalarOf(
                               QStringLiteral("SELECT MAX(%1) FROM %2")
                                   .arg(quoted(column, m_dialect), quoted(rows->name, m_dialect)),
                               {})
                               .toLongLong();
    if (m_dialect == Dialect::Firebird) {
        // The comparison is exact, while CREATE SEQUENCE below takes the name unquoted and
        // Firebird folds it to upper case, so the name must be given in upper case.
        const bool present = scalarOf(QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE "
                                                     "RDB$GENERATOR_NAME = ?"),
                                      {name})
                                 .toInt()
                             > 0;
        if (!present)
            execute(QStringLiteral("CREATE SEQUENCE %1").arg(name));
        // A step of 0 makes GEN_ID return the current value without using up a number. A sequence
        // just created is taken to stand at 0.
        const qint64 current
            = present ? scalarOf(
                            QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(name), {})
                            .toLongLong()
                      : 0;
        if (current < highest)
            execute(QStringLiteral("SET GENERATOR %1 TO %2").arg(name).arg(highest));
        return;
    }
    // MariaDB lists sequences among the tables and marks them by their table type.
    const bool present = scalarOf(
                             QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                            "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND "
                                            "TABLE_TYPE = 'SEQUENCE'"),
                             {name})
                             .toInt()
                         > 0;
    if (!present) {
        // Without a cache its stored next value is the true one, which the check below reads.
        execute(
            QStringLiteral("CREATE SEQUENCE %1 START WITH %2 NOCACHE").arg(name).arg(highest + 1));
        return;
    }
    // SETVAL never moves a sequence backwards.
    const qint64 next = scalarOf(QStringLiteral("SELECT next_not_cached_value FROM %1").arg(name),
                                 {})
                            .toLongLong();
    // SETVAL counts the value it is given as used: with a next value of 30 and a highest key of
    // 41, the sequence goes on with 42.
    if (next <= highest)
        execute(QStringLiteral("SELECT SETVAL(%1, %2)").arg(name).arg(highest));
}

// The company window once kept the street number in ENDERECO_NUMERO while the NF-e read
// NUMERO; NUMERO is the one column now, and takes a number typed only in the other.
void SchemaUpdate::moveCompanyStreetNumbers()
{
    const ExistingTable *t = m_structure.table(QStringLiteral("C000004"));
    if (!t || !t->column(QStringLiteral("NUMERO"))
        || !t->column(QStringLiteral("ENDERECO_NUMERO")))
        return;
    const QString numero = quoted(QStringLiteral("NUMERO"), m_dialect);
    const QString endereco = quoted(QStringLiteral("ENDERECO_NUMERO"), m_dialect);
    // Picks rows where NUMERO is NULL or empty and the other column holds text; a NULL there fails
    // the `<>` test, so the row is left alone. An address that already has its NUMERO keeps it,
    // and a moved one no longer matches on the next run.
    const QString where
        = QStringLiteral(" WHERE (%1 IS NULL OR %1 = ?) AND %2 <> ?").arg(numero, endereco);
    QSqlQuery q(m_db);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(t->name, m_dialect))
                          + where;
    if (!q.prepare(count))
        throw SchemaError(q.lastError().text(), count);
    // An empty text, not a null one: a null would bind as NULL and match nothing.
    const QString empty = QStringLiteral("");
    q.addBindValue(empty);
    q.addBindValue(empty);
    if (!q.exec())
        throw SchemaError(q.lastError().text(), count);
    const bool some = q.next() && q.value(0).toLongLong() > 0;
    q.finish();
    // Counted first, so that nothing is executed or recorded when there is no row to change. The
    // condition is the same text in both statements and needs its two empty values again.
    if (some)
        execute(QStringLiteral("UPDATE %1 SET %2 = %3")
                        .arg(quoted(t->name, m_dialect), numero, endereco)
                    + where,
                {empty, empty});
}

// The NF-e import once stored a CEP as a number, so the leading zero of every CEP of greater
// São Paulo (and of the states whose CEPs begin with 0) was lost: "01311000" became "1311000".
void SchemaUpdate::padSevenDigitCeps()
{
    for (const QString &name : {QStringLiteral("C000009"), QStringLiteral("C000007")}) {
        const ExistingTable *t = m_structure.table(name);
        if (!t || !t->column(QStringLiteral("CEP")))
            continue;
        const QString cep = quoted(QStringLiteral("CEP"), m_dialect);
        const bool fb = m_dialect == Dialect::Firebird;
        // Exactly seven digits must match, so a CEP of eight digits, one with a hyphen and an
        // empty one are left alone, and a padded one is not padded again. SIMILAR TO compares the
        // whole value by itself, while REGEXP needs the ^ and $ anchors.
        const QString where = fb ? QStringLiteral(" WHERE %1 SIMILAR TO '[0-9]{7}'").arg(cep)
                                 : QStringLiteral(" WHERE %1 REGEXP '^[0-9]{7}$'").arg(cep);
        QSqlQuery q(m_db);
        const QString count
            = QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(t->name, m_dialect)) + where;
        if (!q.exec(count))
            throw SchemaError(q.lastError().text(), count);
        const bool some = q.next() && q.value(0).toLongLong() > 0;
        q.finish();
        // MariaDB reads || as a logical OR by default, hence CONCAT there and || on Firebird.
        if (some)
            execute(QStringLiteral("UPDATE %1 SET %2 = ").arg(quoted(t->name, m_dialect), cep)
                    + (fb ? QStringLiteral("'0' || %1").arg(cep)
                          : QStringLiteral("CONCAT('0', %1)").arg(cep))
                    + where);
    }
}

void SchemaUpdate::createSeedRows()
{
    // The issuer row last: a start takes its presence for a finished update.
    const QList<SeedRow> rows = seedRows();
    // Two passes over the same list, so the place of the C999999 row in seedRows() does not
    // matter.
    for (const SeedRow &row : rows) {
        if (row.table.compare(QLatin1String("C999999"), Qt::CaseInsensitive) != 0)
            createSeedRow(row);
    }
    for (const SeedRow &row : rows) {
        if (row.table.compare(QLatin1String("C999999"), Qt::CaseInsensitive) == 0)
            createSeedRow(row);
    }
}

// Writes the row only if it is not there yet. With a key column, a row with the same key keeps it
// out; without one, any row in the table does, so a table already in use is left as it is.
void SchemaUpdate::createSeedRow(const SeedRow &row)
{
    const ExistingTable *t = m_structure.table(row.table);
    if (!t)
        return;
    QSqlQuery q(m_db);
    QString check = QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(t->name, m_dialect));
    bool ok = false;
    if (row.keyColumn.isEmpty()) {
        ok = q.exec(check);
    } else {
        check += QStringLiteral(" WHERE %1 = ?").arg(quoted(row.keyColumn, m_dialect));
        ok = q.prepare(check);
        // The first value is taken for that of the key column, so a row with a key must list the
        // key first.
        q.addBindValue(row.values.first().second);
        ok = ok && q.exec();
    }
    if (!ok)
        throw SchemaError(q.lastError().text(), check);
    if (q.next() && q.value(0).toLongLong() > 0)
        return;
    q.finish();

    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (const auto &[column, value] : row.values) {
        if (!t->column(column))
            continue; // an older table without the column still gets its row
        // The three lists grow together, so the question marks and values stay in step with the
        // columns when one is skipped.
        columns << quoted(column, m_dialect);
        marks << QStringLiteral("?");
        values << value;
    }
    execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoted(t->name, m_dialect), columns.join(QStringLiteral(", ")),
                     marks.join(QStringLiteral(", "))),
            values);
}

} // namespace kd::schema
