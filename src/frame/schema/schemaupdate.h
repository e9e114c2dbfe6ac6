#pragma once

// Brings a database up to the catalogue: creates the missing tables (with their primary keys),
// the missing columns of existing tables (nullable), the indexes (on Firebird also those on
// UPPER(name) for the case-blind searches), the unique key and the foreign key, the
// stock-balance routines and the seed rows. Nothing that holds data is
// dropped: unknown tables and columns stay, and a column whose type or length differs keeps
// its own (the difference is only noted), except a column that holds less than the
// catalogue's: a shorter text, a numeric of fewer digits, a timestamp or time without the
// fractions of a second; it is widened (widening keeps every value).
//
// The statements run one after another on the connection, each committed as it runs (the
// connection must have no transaction open). The first failing statement stops the update
// with a SchemaError holding the driver's text and the statement; what ran before stays, and
// the next run creates only what is still missing. A run over an up-to-date database executes
// no statement.

#include "frame/schema/dialect.h"
#include "frame/schema/structure.h"

#include <QSqlDatabase>
#include <QStringList>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::schema {

// The generator that numbers NOTAS_MANIFESTACAO.COD (NEXT VALUE FOR it on both engines).
inline QString manifestationGeneratorName()
{
    return QStringLiteral("GEN_NOTAS_MANIFESTACAO");
}

// The generators that number the fuel station's registers p000001 to p000003 (CODIGO).
inline QString fuelGeneratorName(const QString &table)
{
    return QStringLiteral("GEN_") + table.toUpper();
}

struct SeedRow;
struct Table;

class SchemaUpdate
{
public:
    SchemaUpdate(const QSqlDatabase &db, Dialect dialect);

    // The municipality list loaded into an empty c000006 (cityseed.h); none when empty.
    void setCitiesFile(const QString &path) { m_citiesFile = path; }

    // Off: the code lists of referencelists.h are not written (the tests' template database,
    // whose tests bring rows of their own).
    void setReferenceLists(bool on) { m_referenceLists = on; }

    // Called after each statement that changed the database, with its text.
    void setAfterStatement(std::function<void(const QString &)> hook)
    {
        m_afterStatement = std::move(hook);
    }

    // Throws SchemaError.
    void run();

    // Statements that changed the database in the last run, in order (reads are not listed).
    const QStringList &executed() const { return m_executed; }
    // Differences that the update leaves alone (types, lengths, nullability, keys).
    const QStringList &notes() const { return m_notes; }

private:
    void createTablesAndColumns();
    void createTable(const Table &table);
    void widenColumns();
    void createIndexesAndKeys();
    void createStockRoutines();
    void createChangeLogRoutines();
    void createReferenceLists();
    void createSearchTables();
    void createSearchIndexes();
    void moveCompanyStreetNumbers();
    void padSevenDigitCeps();
    void createSeedRows();
    void createYieldLotCounter();
    void createManifestationGenerator();
    void createFuelGenerators();
    void createGenerator(const QString &name, const QString &table, const QString &column);
    void createSeedRow(const SeedRow &row);
    void createCities();
    void noteDifferences();
    void execute(const QString &sql, const QVariantList &values = {});
    void executed(const QString &sql);
    void refresh();

    QSqlDatabase m_db;
    Dialect m_dialect;
    QStringList m_executed;
    QStringList m_notes;
    DatabaseStructure m_structure;
    QString m_citiesFile;
    bool m_referenceLists = true;
    std::function<void(const QString &)> m_afterStatement;
};

enum class ReferenceLists { Seeded, Left };

// The update over a connection of the data layer, with the dialect of its protocol; returns
// the statements it executed. The cities come from citiesFile (by default the program
// folder's list). Throws SchemaError.
QStringList updateSchema(db::Connection &connection, const QString &citiesFile = {},
                         ReferenceLists lists = ReferenceLists::Seeded);

// A quick look at an existing database (one read of the table names, one of the issuer row,
// the update's last write): true when a table of the catalogue is missing or the update never
// finished, as after a first start that was killed. Throws SchemaError when it cannot read.
bool schemaIncomplete(db::Connection &connection);

// The dialect of a connection's protocol ("mysql" is MariaDB, anything else Firebird).
Dialect dialectOf(const QString &protocol);

} // namespace kd::schema
