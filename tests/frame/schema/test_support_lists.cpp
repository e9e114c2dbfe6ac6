/*
 * Holds the schema's hand-kept lists against the catalogue, checks the names and column types
 * generated from them, and checks the marker file that decides whether an update runs. The list
 * tests work in memory and need no database: they walk the key waivers, lookup indexes and seed
 * rows and look up each table and column they name. The marker tests work on a real folder, which
 * their fixture empties before and after each test.
 */
#include "frame/schema/catalogue.h"
#include "frame/schema/ddl.h"
#include "frame/schema/indexes.h"
#include "frame/schema/seedrows.h"
#include "frame/schema/updatemarker.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using namespace kd::schema;

namespace {

// The length is passed on because a string_view need not end in a zero byte.
QString qsLists(std::string_view s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// The comparison is exact, letter case included, so a list has to spell a column just as the
// catalogue does.
bool hasColumn(const Table &t, const QString &name)
{
    for (const Column &c : t.columns) {
        if (qsLists(c.name) == name)
            return true;
    }
    return false;
}

TEST(SchemaLists, NameOnlyCatalogueTablesAndColumns)
{
    for (const KeyWaiver &w : keyWaivers()) {
        SCOPED_TRACE(std::string(w.table));
        EXPECT_NE(findTable(w.table), nullptr);
        EXPECT_FALSE(w.reason.empty());
    }
    for (const LookupIndex &i : lookupIndexes()) {
        SCOPED_TRACE(std::string(i.table) + "." + std::string(i.columns));
        const Table *t = findTable(i.table);
        // Stops the test here, because the pointer is dereferenced just below.
        ASSERT_NE(t, nullptr);
        // The column list is split at the commas and not trimmed, so a space after a comma would
        // become part of the name and the column would not be found.
        for (const QString &c : qsLists(i.columns).split(QLatin1Char(',')))
            EXPECT_TRUE(hasColumn(*t, c));
    }
    for (const SeedRow &row : seedRows()) {
        SCOPED_TRACE(row.table.toStdString());
        const Table *t = findTable(row.table.toStdString());
        ASSERT_NE(t, nullptr);
        for (const auto &[column, value] : row.values)
            EXPECT_TRUE(hasColumn(*t, column)) << column.toStdString();
    }
}

TEST(SchemaLists, ObjectNamesFitFirebirdAndStayDistinct)
{
    // One set serves primary keys and indexes alike, so a clash between the two kinds is caught as
    // well. The second member that insert returns is false when the name was already there.
    std::set<QString> names;
    for (const Table &t : catalogue()) {
        const QString pk = objectName(QStringLiteral("PK"), qsLists(t.name), {});
        EXPECT_LE(pk.size(), 31);
        EXPECT_TRUE(names.insert(pk).second) << pk.toStdString();
    }
    for (const LookupIndex &i : lookupIndexes()) {
        const QString ix = objectName(QStringLiteral("IX"), qsLists(i.table),
                                      qsLists(i.columns).split(QLatin1Char(',')));
        EXPECT_LE(ix.size(), 31);
        EXPECT_TRUE(names.insert(ix).second) << ix.toStdString();
    }
    // Prefix, table and column alone come to 2 + 24 + 10 = 36 characters, so this name has to be
    // shortened to fit into 31. The repeated call shows that the shortened form depends on nothing
    // but the input.
    const QString longName = objectName(QStringLiteral("IX"), "PRODUTOS_MARGEM_AGREGADA",
                                        {"GRUPOMVAID"});
    EXPECT_EQ(longName.size(), 31);
    EXPECT_EQ(longName,
              objectName(QStringLiteral("IX"), "PRODUTOS_MARGEM_AGREGADA", {"GRUPOMVAID"}));
}

TEST(SchemaLists, DdlSpellsEachTypePerEngine)
{
    struct Case
    {
        Column column;
        const char *firebird;
        const char *mariadb;
    };
    // On MariaDB the smaller precisions are widened: 1 and 4 digits become 5, 5 and 9 become 10,
    // while 10 and 15 stay. Firebird keeps a NUMERIC(4,2) in a SMALLINT and so takes values up to
    // 327.67, which DECIMAL(4,2) with its top of 99.99 would refuse and DECIMAL(5,2) holds. A
    // Float with no precision becomes a double.
    const Case cases[] = {
        {{"A", ColumnType::Text, 40, 0, 0, false, false}, "VARCHAR(40)", "VARCHAR(40)"},
        {{"A", ColumnType::Integer, 0, 0, 0, false, false}, "INTEGER", "INTEGER"},
        {{"A", ColumnType::SmallInt, 0, 0, 0, false, false}, "SMALLINT", "SMALLINT"},
        {{"A", ColumnType::Float, 0, 15, 3, false, false}, "NUMERIC(15,3)", "DECIMAL(15,3)"},
        // Firebird keeps few digits in a SMALLINT or an INTEGER, and takes their range.
        {{"A", ColumnType::Float, 0, 1, 1, false, false}, "NUMERIC(1,1)", "DECIMAL(5,1)"},
        {{"A", ColumnType::Float, 0, 4, 2, false, false}, "NUMERIC(4,2)", "DECIMAL(5,2)"},
        {{"A", ColumnType::Float, 0, 5, 2, false, false}, "NUMERIC(5,2)", "DECIMAL(10,2)"},
        {{"A", ColumnType::Float, 0, 9, 3, false, false}, "NUMERIC(9,3)", "DECIMAL(10,3)"},
        {{"A", ColumnType::Float, 0, 10, 2, false, false}, "NUMERIC(10,2)", "DECIMAL(10,2)"},
        {{"A", ColumnType::Float, 0, 0, 0, false, false}, "DOUBLE PRECISION", "DOUBLE"},
        {{"A", ColumnType::DateTime, 0, 0, 0, false, false}, "TIMESTAMP", "DATETIME(3)"},
        {{"A", ColumnType::Date, 0, 0, 0, false, false}, "DATE", "DATE"},
        {{"A", ColumnType::Time, 0, 0, 0, false, false}, "TIME", "TIME(3)"},
        {{"A", ColumnType::Blob, 0, 0, 0, false, false}, "BLOB SUB_TYPE 0", "LONGBLOB"},
        {{"A", ColumnType::Memo, 0, 0, 0, false, false}, "BLOB SUB_TYPE TEXT", "LONGTEXT"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(columnType(c.column, Dialect::Firebird), c.firebird);
        EXPECT_EQ(columnType(c.column, Dialect::MariaDb), c.mariadb);
    }
    // Engine and character set are spelled out in the statement, so a table does not depend on the
    // server's defaults.
    const QString maria = createTableStatement(*findTable("C000045"), Dialect::MariaDb);
    EXPECT_TRUE(maria.endsWith("ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")) << maria.toStdString();
}

// Gives each test an empty base folder with a SERVER folder in it and the marker's path, but no
// marker; a test that wants one calls touch.
class MarkerFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_base = QDir(qEnvironmentVariable("KARDOMIR_TEST_TMP", QDir::tempPath()))
                     .filePath(QStringLiteral("schema-marker"));
        // The folder's name is the same in every run, so a marker left behind by a run that was
        // cut short has to go first.
        QDir(m_base).removeRecursively();
        // Opening a file does not create its folder, so touch would fail without this one.
        QDir().mkpath(m_base + QStringLiteral("/SERVER"));
        m_marker = updateMarkerPath(m_base);
    }
    void TearDown() override { QDir(m_base).removeRecursively(); }

    // Opening for writing creates the empty file, and the QFile closes it on leaving. Its mere
    // presence is the mark, as nothing is written into it.
    void touch()
    {
        QFile f(m_marker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QString m_base;
    QString m_marker;
};

TEST_F(MarkerFile, UpdateRunsOnlyWhenMarkedAndTheMarkerGoesOnlyAfterSuccess)
{
    EXPECT_EQ(m_marker, m_base + QStringLiteral("/SERVER/update_structure.look"));
    int runs = 0;
    // Without a marker the callback is not called and the result is false.
    EXPECT_FALSE(runMarkedUpdate(m_marker, [&] { ++runs; }));
    EXPECT_EQ(runs, 0);

    touch();
    // The exception passes through to the caller and the marker stays, so the next attempt still
    // finds the update due.
    EXPECT_THROW(runMarkedUpdate(m_marker, [] { throw std::runtime_error("lock conflict"); }),
                 std::runtime_error);
    EXPECT_TRUE(QFile::exists(m_marker));

    // There is no new touch before this call: the marker that outlived the failure is what lets it
    // run. The count is 1 because the callback that threw did not count.
    EXPECT_TRUE(runMarkedUpdate(m_marker, [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(QFile::exists(m_marker));
}

} // namespace
