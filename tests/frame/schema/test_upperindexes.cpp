/*
 * Checks that the Firebird indexes on upper(column) exist, that the engine picks them for searches
 * at the beginning of a name, and that a schema update restores the ones that are gone. The tests
 * take the list from upperIndexes(), read the engine's system tables for each entry, and have the
 * prefix search prepared through the native client API to see its plan. Running the update again
 * and expecting no statements shows that it recognises what is already there.
 */
#include "enginedatabase.h"

#include "frame/schema/ddl.h"
#include "frame/schema/indexes.h"
#include "frame/schema/schemaupdate.h"
#include "frame/schema/structure.h"
#include "support/catalogue_template.h"
#include "support/qtprinters.h"

#include <QSqlDriver>

#include <gtest/gtest.h>

#include <ibase.h>

using namespace kd::schema;
using namespace kd::schema::testing;

namespace {

// The view carries its own length and need not end in a zero byte, so both are handed over.
QString qsIndexes(std::string_view s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// The engine's plan for a statement, prepared on the connection's own attachment.
QString planOf(QSqlDatabase db, const QString &sql)
{
    // The driver's handle is the Firebird attachment itself. Only the handle's value is copied;
    // the attachment still belongs to Qt and must not be detached here.
    const QVariant handle = db.driver()->handle();
    isc_db_handle attachment = *static_cast<const isc_db_handle *>(handle.constData());
    ISC_STATUS_ARRAY status = {};
    // The client API wants transaction and statement handles to be zero before it fills them.
    isc_tr_handle transaction = 0;
    isc_stmt_handle statement = 0;
    QString plan;
    // These calls return zero on success. The text returned on failure holds no index name, so the
    // caller's expectation fails and prints it.
    if (isc_start_transaction(status, &transaction, 1, &attachment, 0, nullptr))
        return QStringLiteral("no transaction");
    const QByteArray text = sql.toUtf8();
    char item = isc_info_sql_get_plan;
    char buffer[4096] = {};
    // The chain stops at the first call that fails. The statement is prepared but never executed,
    // so its parameter needs no value.
    if (!isc_dsql_allocate_statement(status, &attachment, &statement)
        && !isc_dsql_prepare(status, &transaction, &statement, 0, text.constData(), SQL_DIALECT_V6,
                             nullptr)
        && !isc_dsql_sql_info(status, &statement, 1, &item, sizeof buffer, buffer)
        && buffer[0] == isc_info_sql_get_plan) {
        // The reply is one item byte, two length bytes with the low one first, then the text:
        // length bytes 44 and 1 mean 44 + 256 = 300 characters from offset 3. The length is capped
        // at 4093, what the buffer has left after those three bytes.
        const short length = static_cast<short>(isc_vax_integer(buffer + 1, 2));
        plan = QString::fromUtf8(buffer + 3, std::min<int>(length, sizeof buffer - 3));
    } else {
        plan = QStringLiteral("prepare failed");
    }
    ISC_STATUS_ARRAY ignored = {};
    // The handle is still zero when the allocation itself failed, and then there is nothing to
    // free.
    if (statement)
        isc_dsql_free_statement(ignored, &statement, DSQL_drop);
    isc_rollback_transaction(ignored, &transaction);
    return plan.trimmed();
}

// The look-up windows' search at the beginning of a name.
QString prefixSearch(const UpperIndex &i)
{
    // Firebird uses an expression index only where the query holds the same expression, so the
    // column must stand inside upper() here just as in the index.
    return QStringLiteral("SELECT CODIGO FROM %1 WHERE upper(%2) starting with"
                          " cast(? as varchar(1024))")
        .arg(qsIndexes(i.table), qsIndexes(i.column));
}

class UpperIndexTest : public ::testing::Test
{
protected:
    QSqlDatabase db() { return m_db.connection().sql(); }

    // Runs a whole schema update and returns the statements it executed, so an empty list means
    // that the structure was already complete.
    QStringList update()
    {
        SchemaUpdate u(db(), Dialect::Firebird);
        u.setReferenceLists(false); // as the template was made
        u.run();
        return u.executed();
    }

    kd::testing::TestDatabase m_db = kd::testing::catalogueDatabase();
};

TEST_F(UpperIndexTest, FreshDatabaseServesThePrefixSearchesFromThem)
{
    for (const UpperIndex &i : upperIndexes()) {
        const QString name = upperIndexName(qsIndexes(i.table), qsIndexes(i.column));
        SCOPED_TRACE(name.toStdString());
        // The expression source tells such an index from a plain one on the column. A NULL
        // inactive flag counts as active, hence the COALESCE.
        EXPECT_EQ(scalar(db(),
                         "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"
                         " AND RDB$RELATION_NAME = ? AND RDB$EXPRESSION_SOURCE IS NOT NULL"
                         " AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0",
                         {name, qsIndexes(i.table)})
                      .toInt(),
                  1);
        EXPECT_TRUE(planOf(db(), prefixSearch(i)).contains(name))
            << planOf(db(), prefixSearch(i)).toStdString();
    }
    EXPECT_EQ(update(), QStringList());
}

TEST_F(UpperIndexTest, ExistingDatabaseGetsThemOnItsNextUpdate)
{
    QStringList expected;
    for (const UpperIndex &i : upperIndexes()) {
        run(db(), "DROP INDEX " + upperIndexName(qsIndexes(i.table), qsIndexes(i.column)));
        // Collected in the order of the list, because the comparison below checks order as well as
        // content and so also that nothing else was executed.
        expected << createUpperIndexStatement(qsIndexes(i.table), qsIndexes(i.column));
    }
    // Rows already there get indexed too, and the search finds them whatever their case.
    run(db(), "INSERT INTO C000007 (CODIGO, NOME) VALUES ('000001', 'José da Silva')");

    EXPECT_EQ(update(), expected);
    const DatabaseStructure s = readStructure(db(), Dialect::Firebird);
    for (const UpperIndex &i : upperIndexes()) {
        const QString name = upperIndexName(qsIndexes(i.table), qsIndexes(i.column));
        SCOPED_TRACE(name.toStdString());
        const ExistingIndex *index = s.table(qsIndexes(i.table))->index(name);
        ASSERT_NE(index, nullptr);
        // An expression index has no column segments, so it has to be recognised by its
        // expression, which hasUpperIndexOn does.
        EXPECT_TRUE(index->columns.isEmpty());
        EXPECT_TRUE(s.table(qsIndexes(i.table))->hasUpperIndexOn(qsIndexes(i.column)));
        EXPECT_TRUE(planOf(db(), prefixSearch(i)).contains(name));
    }
    // Only the column goes through upper(), so the search text is given in capitals. The row is
    // found as long as the first entry of the list is NOME of C000007, where it was inserted.
    EXPECT_EQ(
        scalar(db(), prefixSearch(upperIndexes()[0]), {QStringLiteral("JOSÉ DA")}).toString(),
        "000001");
    EXPECT_EQ(update(), QStringList());
}

TEST_F(UpperIndexTest, AnIndexOnTheSameExpressionUnderAnotherNameIsEnough)
{
    run(db(), "DROP INDEX " + upperIndexName("C000009", "NOME"));
    // Name, letter case and spacing all differ from what the update itself would write, so it has
    // to compare the meaning of the expression and not the text.
    run(db(), "CREATE INDEX FORNECEDOR_NOME_MAIUSCULO ON C000009 COMPUTED BY (upper( nome ))");
    EXPECT_EQ(update(), QStringList());
}

} // namespace
