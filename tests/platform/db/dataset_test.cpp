/*
 * Runs one set of dataset checks against Firebird and MariaDB, from opening and moving through
 * rows to inserting, editing, deleting, calculated fields and number display. The fixture builds a
 * fresh customer table for each test and keeps a single connection pointer, so the test bodies are
 * engine-neutral except where row conflicts have to be provoked differently. A typical test opens
 * a dataset, works through its buffer and hooks, then asks the database directly what was really
 * stored. A second connection plays the other workstation, both to change rows behind the dataset
 * and to see only what has been committed. The MariaDB server is shared by the whole suite, while
 * databases and connections belong to one test.
 */
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/missing.h"

#include "support/mariadbtestserver.h"
#include "support/qtprinters.h"
#include "support/testdatabase.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace db = kd::db;
namespace kt = kd::testing;

namespace {

enum class Engine { Firebird, MariaDb };

// The same dataset behaviour on both engines the program speaks to.
class DatasetTest : public ::testing::TestWithParam<Engine>
{
protected:
    // The server outlives single tests, so it is released once here, after the last of them.
    static void TearDownTestSuite() { s_mariadb.reset(); }

    // Leaves m_connection pointing at an open, freshly seeded database whichever engine is asked
    // for. Firebird gets a whole test database per test; MariaDB gets a new database on the shared
    // server, so rows written by one test never reach the next.
    void SetUp() override
    {
        if (GetParam() == Engine::Firebird) {
            m_firebird.emplace();
            m_connection = &m_firebird->connection();
        } else {
            // The start is tried again only while there is neither a server nor a reason. Once an
            // attempt has left its reason, later tests reuse that text instead of waiting for
            // another start.
            if (!s_mariadb && s_mariadbSkip.isEmpty()) {
                s_mariadb = kt::MariaDbTestServer::start(&s_mariadbSkip);
            }
            if (!s_mariadb)
                KARDOMIR_MISSING(s_mariadbSkip);
            m_mariadbParams = s_mariadb->createDatabase();
            m_own = std::make_unique<db::Connection>("maria", m_mariadbParams);
            m_own->open();
            m_connection = m_own.get();
        }
        db::exec(c(), "CREATE TABLE CLI (CODIGO VARCHAR(6) NOT NULL PRIMARY KEY, "
                      "NOME VARCHAR(60), LIMITE NUMERIC(15,2), NASC DATE, ATIVO INTEGER)");
        // Three active customers and one inactive, so the filter on ATIVO has something to leave
        // out. The second name carries an accent and an apostrophe, and two birth dates are null.
        const QVariantList rows[] = {
            {"000001", "ANA", 100.5, QDate(1990, 1, 2), 1},
            {"000002", QString::fromUtf8("JOÃO D'ÁVILA"), 0.0, QVariant(), 1},
            {"000003", "PEDRO", 20.0, QDate(1985, 12, 31), 1},
            {"000004", "INATIVO", 0.0, QVariant(), 0},
        };
        for (const QVariantList &row : rows)
            db::exec(c(), "INSERT INTO CLI VALUES (?, ?, ?, ?, ?)", row);
    }

    db::Connection &c() { return *m_connection; }

    // Opens another connection to the same database, so its work is a separate session with its
    // own transactions. The caller owns it; used as a temporary, it closes at the end of the
    // statement.
    std::unique_ptr<db::Connection> second()
    {
        if (m_firebird)
            return m_firebird->connect("second");
        auto other = std::make_unique<db::Connection>("maria2", m_mariadbParams);
        other->open();
        return other;
    }

    // A writable dataset over the active customers.
    std::unique_ptr<db::Dataset> customers()
    {
        auto ds = std::make_unique<db::Dataset>(
            c(), "SELECT * FROM CLI WHERE ATIVO = :ativo ORDER BY CODIGO");
        ds->setParam("ativo", 1);
        // The SELECT alone makes a read-only dataset. The table name and key fields are what let
        // post() and remove() build their statements.
        ds->setTable("CLI");
        ds->setKeyFields({"CODIGO"});
        ds->open();
        return ds;
    }

    // Reads one column straight from the database, past the dataset's buffer, so a test can tell a
    // stored value from one merely held in memory. It uses the test's own connection and therefore
    // also sees that connection's uncommitted work. When no row has the code, the result is an
    // invalid QVariant, which the tests use as proof of absence.
    QVariant stored(const QString &column, const QString &code)
    {
        // A column name cannot be bound as a parameter, so it is pasted into the text and must be
        // a literal from the test; the code is bound.
        return db::scalar(c(), QString("SELECT %1 FROM CLI WHERE CODIGO = ?").arg(column), {code});
    }

    // Static because the test framework builds a new fixture object for every test; the members
    // below are per test.
    static inline std::unique_ptr<kt::MariaDbTestServer> s_mariadb;
    static inline QString s_mariadbSkip;
    std::optional<kt::TestDatabase> m_firebird;
    std::unique_ptr<db::Connection> m_own;
    db::ConnectionParams m_mariadbParams;
    // Not owned: points into m_firebird or at m_own, both of which live as long as the fixture.
    db::Connection *m_connection = nullptr;
};

} // namespace

TEST_P(DatasetTest, OpensWithBoundParametersAndNavigates)
{
    auto ds = customers();
    EXPECT_EQ(ds->state(), db::DatasetState::Browse);
    ASSERT_EQ(ds->recordCount(), 3);
    EXPECT_TRUE(ds->bof());

    // Stepping onto the last row does not yet raise eof(); only the next() after it does, so the
    // loop visits all three rows. The cursor then stays on the last one, hence recNo() is still 3.
    QStringList codes;
    for (ds->first(); !ds->eof(); ds->next())
        codes << ds->field("codigo").asString();
    EXPECT_EQ(codes, QStringList({"000001", "000002", "000003"}));
    EXPECT_EQ(ds->recNo(), 3);

    ds->first();
    EXPECT_DOUBLE_EQ(ds->field("LIMITE").asDouble(), 100.5);
    // Text follows Brazilian habits, with a decimal comma and day/month/year, while asDouble() and
    // asDate() give the typed value. Field names match in any case.
    EXPECT_EQ(ds->field("LIMITE").asString(), "100,5");
    EXPECT_EQ(ds->field("Nasc").asDate(), QDate(1990, 1, 2));
    EXPECT_EQ(ds->field("NASC").asString(), "02/01/1990");
    ds->next();
    EXPECT_TRUE(ds->field("NASC").isNull());
    EXPECT_EQ(ds->field("NASC").asString(), "");
    EXPECT_EQ(ds->field("NOME").asString(), QString::fromUtf8("JOÃO D'ÁVILA"));
    // From row 2 the first prior() reaches row 1, and the second has nowhere to go and raises
    // bof() without moving.
    ds->prior();
    ds->prior();
    EXPECT_TRUE(ds->bof());
    EXPECT_EQ(ds->recNo(), 1);
    // Unlike arriving by next(), last() raises eof() at once.
    ds->last();
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(ds->field("CODIGO").asString(), "000003");
    EXPECT_THROW(ds->field("NO_SUCH_FIELD"), db::Error);

    // The leading colon is optional when naming a parameter. The new value takes effect with
    // refresh(), which runs the query again and finds the single inactive customer.
    ds->setParam(":ativo", 0);
    ds->refresh();
    EXPECT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->field("NOME").asString(), "INATIVO");

    ds->setSql("SELECT * FROM CLI");
    ds->open();
    EXPECT_EQ(ds->recordCount(), 4) << "a parameter the text no longer names is not bound";
}

TEST_P(DatasetTest, LocateHonoursPartialAndCaseOptions)
{
    auto ds = customers();
    int scrolls = 0;
    ds->setAfterScroll([&](db::Dataset &) { ++scrolls; });
    struct Row
    {
        const char *name;
        QVariant value;
        db::LocateOptions options;
        // Null means no match is expected.
        const char *found;
    };
    const Row rows[] = {
        {"exact", "PEDRO", {}, "000003"},
        {"case differs", "pedro", {}, nullptr},
        {"case-insensitive", "pedro", db::LocateOption::CaseInsensitive, "000003"},
        {"partial", QString::fromUtf8("JOÃO"), db::LocateOption::PartialKey, "000002"},
        {"partial case-insensitive", "an",
         db::LocateOption::PartialKey | db::LocateOption::CaseInsensitive, "000001"},
        {"prefix is not a whole value", "PED", {}, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Every case starts from the last row, so a miss can be checked as leaving the cursor
        // where it was, on 000003.
        ds->last();
        EXPECT_EQ(ds->locate("NOME", row.value, row.options), row.found != nullptr);
        EXPECT_EQ(ds->field("CODIGO").asString(), row.found ? row.found : "000003");
    }
    // An integer finds a NUMERIC(15,2) value: 20 matches 20.00.
    EXPECT_TRUE(ds->locate("LIMITE", 20));
    EXPECT_EQ(ds->field("CODIGO").asString(), "000003");
    EXPECT_GT(scrolls, 0);
}

TEST_P(DatasetTest, InsertEditAndDeleteWriteThroughGeneratedStatementsWithHooks)
{
    auto ds = customers();
    QStringList events;
    // Runs inside append(), so the default is already in the buffer when the caller gets to fill
    // in the rest.
    ds->setOnNewRecord([&](db::Dataset &d) {
        events << "new";
        d["ATIVO"].setValue(1);
    });
    // Changes made here still reach the statement: the name typed in lower case is stored in
    // capitals.
    ds->setBeforePost([&](db::Dataset &d) {
        events << "beforePost";
        d["NOME"].setValue(d["NOME"].asString().toUpper());
    });
    ds->setAfterPost([&](db::Dataset &) { events << "afterPost"; });
    ds->setBeforeDelete([&](db::Dataset &) { events << "beforeDelete"; });
    ds->setAfterDelete([&](db::Dataset &) { events << "afterDelete"; });

    ds->append();
    EXPECT_EQ(ds->state(), db::DatasetState::Insert);
    EXPECT_EQ(ds->field("ATIVO").asInt(), 1);
    ds->field("CODIGO").setAsString("000010");
    ds->field("NOME").setAsString(QString::fromUtf8("josé d'arc"));
    // The dot is read as a thousands separator and the comma as the decimal one, giving 1234.56.
    ds->field("LIMITE").setAsString("1.234,56");
    ds->field("NASC").setAsString("15/03/2001");
    EXPECT_TRUE(ds->post());
    EXPECT_EQ(ds->state(), db::DatasetState::Browse);
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(ds->recNo(), 4);
    EXPECT_EQ(stored("NOME", "000010").toString(), QString::fromUtf8("JOSÉ D'ARC"));
    EXPECT_DOUBLE_EQ(stored("LIMITE", "000010").toDouble(), 1234.56);
    EXPECT_EQ(stored("NASC", "000010").toDate(), QDate(2001, 3, 15));
    EXPECT_EQ(stored("ATIVO", "000010").toInt(), 1);

    // Another workstation changes the name meanwhile: an edit of the limit alone keeps it.
    ASSERT_TRUE(ds->locate("CODIGO", "000001"));
    db::exec(*second(), "UPDATE CLI SET NOME = 'ANA MARIA' WHERE CODIGO = '000001'");
    // The hook assigns NOME on every post. Without it the edit touches LIMITE alone, which is what
    // the check on the other workstation's name depends on.
    ds->setBeforePost({});
    ds->edit();
    ds->field("LIMITE").setAsDouble(300);
    ASSERT_TRUE(ds->post());
    EXPECT_EQ(stored("NOME", "000001").toString(), "ANA MARIA");
    EXPECT_DOUBLE_EQ(stored("LIMITE", "000001").toDouble(), 300.0);

    // Cancelling brings back the 300 last posted, in the buffer as in the table.
    ds->edit();
    ds->field("LIMITE").setAsDouble(999);
    ds->cancel();
    EXPECT_DOUBLE_EQ(ds->field("LIMITE").asDouble(), 300.0);
    EXPECT_DOUBLE_EQ(stored("LIMITE", "000001").toDouble(), 300.0);

    ASSERT_TRUE(ds->locate("CODIGO", "000002"));
    EXPECT_TRUE(ds->remove());
    EXPECT_FALSE(stored("CODIGO", "000002").isValid());
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(ds->field("CODIGO").asString(), "000003") << "the next row becomes current";
    // The insert gives new, beforePost and afterPost. The edit of the limit adds only afterPost,
    // its hook having been cleared, and the cancelled edit adds nothing.
    EXPECT_EQ(events, QStringList({"new", "beforePost", "afterPost", "afterPost", "beforeDelete",
                                   "afterDelete"}));
}

// db::Abort thrown from a hook turns into a false return from post() or remove(), not an exception
// for the caller. The state and typed values survive, so filling in the name and posting again
// succeeds.
TEST_P(DatasetTest, AbortingHookStopsSilentlyAndKeepsTheBuffer)
{
    auto ds = customers();
    // An empty name stops the post without a message, as the subgroup rule does.
    ds->setBeforePost([](db::Dataset &d) {
        if (d["NOME"].asString().trimmed().isEmpty())
            throw db::Abort();
    });
    ds->setBeforeDelete([](db::Dataset &) { throw db::Abort(); });
    ds->append();
    ds->field("CODIGO").setValue("000011");
    EXPECT_FALSE(ds->post());
    EXPECT_EQ(ds->state(), db::DatasetState::Insert);
    EXPECT_EQ(ds->field("CODIGO").asString(), "000011");
    EXPECT_FALSE(stored("CODIGO", "000011").isValid());
    ds->field("NOME").setValue("NOVO");
    EXPECT_TRUE(ds->post());

    EXPECT_FALSE(ds->remove());
    EXPECT_TRUE(stored("CODIGO", "000011").isValid());
}

// Refused writes raise db::Error, in contrast to the false of an aborting hook. The dataset
// remains in its editing state, so correcting the key from 000001 to 000012 is enough to post the
// same row.
TEST_P(DatasetTest, FailedWritesThrowAndLeaveTheRowToFix)
{
    auto ds = customers();
    ds->append();
    ds->field("CODIGO").setValue("000001");
    ds->field("NOME").setValue("DUPLICADO");
    EXPECT_THROW(ds->post(), db::Error);
    EXPECT_EQ(ds->state(), db::DatasetState::Insert);
    EXPECT_EQ(ds->field("NOME").asString(), "DUPLICADO");
    ds->field("CODIGO").setValue("000012");
    EXPECT_TRUE(ds->post());

    // A row deleted on another workstation is not reported as saved.
    ASSERT_TRUE(ds->locate("CODIGO", "000003"));
    db::exec(*second(), "DELETE FROM CLI WHERE CODIGO = '000003'");
    // The buffer still holds the deleted row, so the edit begins normally and the loss only shows
    // when the update finds nothing to change.
    ds->edit();
    ds->field("NOME").setValue("PEDRO II");
    QString told;
    try {
        ds->post();
    } catch (const db::Error &error) {
        told = error.text();
    }
    // Told in the clerk's words, not the engine's.
    EXPECT_TRUE(told.startsWith(QString::fromUtf8("O registro não foi encontrado: foi alterado "
                                                  "ou excluído em outra estação")))
        << told.toStdString();
    ds->cancel();
    // Deleting has the same rule: the row is still in the buffer but no longer in the table.
    EXPECT_THROW(ds->remove(), db::Error);

    EXPECT_THROW(ds->field("NOME").setValue("not editing"), db::Error);
    EXPECT_THROW(ds->field("CODIGO").setValue(QVariant()), db::Error);
    // Editing is opened first so that the failures below come from the text itself, a day February
    // does not have and a word that is no number, and not from the browse state.
    ds->edit();
    EXPECT_THROW(ds->field("NASC").setAsString("31/02/2020"), db::Error);
    EXPECT_THROW(ds->field("LIMITE").setAsString("abc"), db::Error);
    ds->cancel();

    db::Dataset readOnly(c(), "SELECT * FROM CLI");
    readOnly.open();
    EXPECT_THROW(readOnly.edit(), db::Error);
    // The table name ends up as SQL text in the generated statements, so anything beyond a name is
    // refused when it is set.
    EXPECT_THROW(readOnly.setTable("CLI; DROP TABLE CLI"), db::Error);
}

TEST_P(DatasetTest, PostsJoinTheOpenTransaction)
{
    auto ds = customers();
    {
        // Never committed, so leaving the block rolls it back, together with the row the dataset
        // posted into it.
        db::Transaction work(c());
        ds->append();
        ds->field("CODIGO").setValue("000013");
        ASSERT_TRUE(ds->post());
    }
    EXPECT_FALSE(stored("CODIGO", "000013").isValid()) << "rolled back with the unit of work";
}

// With this option a write opens and commits a transaction of its own when none is open, and joins
// the caller's when there is one, leaving commit or rollback to the caller.
TEST_P(DatasetTest, WritesInTransactionCommitAtOnceOrGoWithTheCallersUnit)
{
    auto ds = customers();
    ds->setWritesInTransaction(true);
    auto other = second();
    // Counts through the second connection, so a row appears here only after its commit, unlike in
    // stored().
    const auto seen = [&](const char *code) {
        return db::scalar(*other, "SELECT COUNT(*) FROM CLI WHERE CODIGO = ?", {code}).toInt();
    };

    ds->append();
    ds->field("CODIGO").setValue("000021");
    ASSERT_TRUE(ds->post());
    EXPECT_FALSE(c().inTransaction());
    EXPECT_EQ(seen("000021"), 1) << "committed at once";

    {
        db::Transaction caller(c());
        ds->append();
        ds->field("CODIGO").setValue("000022");
        ASSERT_TRUE(ds->post());
        ASSERT_TRUE(ds->locate("CODIGO", "000001"));
        ASSERT_TRUE(ds->remove());
        EXPECT_TRUE(c().inTransaction()) << "the caller's unit of work is left open";
        // Neither write is visible outside yet: the new row counts 0 and the deleted one still
        // counts 1.
        EXPECT_EQ(seen("000022"), 0);
        EXPECT_EQ(seen("000001"), 1);
        caller.rollback();
    }
    EXPECT_FALSE(stored("CODIGO", "000022").isValid());
    EXPECT_TRUE(stored("CODIGO", "000001").isValid());

    // A hook's silent stop leaves the caller free to commit; a failed write dooms it.
    ds->setBeforePost([](db::Dataset &d) {
        if (d["NOME"].asString().isEmpty())
            throw db::Abort();
    });
    {
        db::Transaction caller(c());
        ds->append();
        ds->field("CODIGO").setValue("000023");
        EXPECT_FALSE(ds->post());
        ds->field("NOME").setValue("NOVO");
        ASSERT_TRUE(ds->post());
        caller.commit();
    }
    EXPECT_EQ(seen("000023"), 1);
    {
        db::Transaction caller(c());
        ds->append();
        ds->field("CODIGO").setValue("000024");
        ds->field("NOME").setValue("NOVO");
        ASSERT_TRUE(ds->post());
        // Key 000001 is back after the rollback above, so this insert is a duplicate. The failure
        // makes commit() throw, and the good row 000024 posted earlier in the same unit is lost
        // with it.
        ds->append();
        ds->field("CODIGO").setValue("000001");
        ds->field("NOME").setValue("DUPLICADO");
        EXPECT_THROW(ds->post(), db::Error);
        ds->cancel();
        EXPECT_THROW(caller.commit(), db::Error);
    }
    EXPECT_FALSE(stored("CODIGO", "000024").isValid());
}

TEST_P(DatasetTest, CalculatedFieldsFormatsAndClientSort)
{
    db::Dataset ds(c(), "SELECT * FROM CLI ORDER BY NOME DESC");
    ds.setTable("CLI");
    ds.setKeyFields({"CODIGO"});
    ds.addCalculatedField("VENCE");
    // Runs for each row read and again when a field changes during an edit. A row without a birth
    // date leaves VENCE null.
    ds.setOnCalcFields([](db::Dataset &d) {
        if (!d["NASC"].isNull())
            d["VENCE"].setValue(d["NASC"].asDate().addDays(30));
    });
    // Overrides the order of the query, which by name descending would put PEDRO first.
    ds.setSortField("CODIGO");
    ds.setDisplayFormat("limite", "#,##0.00");
    // Called only for fields with a mask: LIMITE comes out as mask and number, while NOME shows
    // its plain text.
    ds.setFormatter([](const QVariant &value, const QString &mask) {
        return mask + "|" + QString::number(value.toDouble(), 'f', 2);
    });
    ds.open();
    EXPECT_EQ(ds.field("CODIGO").asString(), "000001") << "sorted on the client";
    EXPECT_EQ(ds.field("VENCE").asDate(), QDate(1990, 2, 1));
    EXPECT_EQ(ds.field("LIMITE").displayText(), "#,##0.00|100.50");
    EXPECT_EQ(ds.field("NOME").displayText(), "ANA");

    ds.edit();
    ds.field("NASC").setValue(QDate(2025, 1, 10));
    EXPECT_EQ(ds.field("VENCE").asDate(), QDate(2025, 2, 9));
    // Changing the key itself works only if the update looks for the row by its old key, 000001.
    // Afterwards the order is 000002, 000003, 000004, 000009, so the row goes from first to
    // fourth.
    ds.field("CODIGO").setValue("000009");
    ASSERT_TRUE(ds.post()) << "the calculated field is not written";
    EXPECT_EQ(ds.recNo(), 4) << "the changed row moved to its sorted place";
    EXPECT_EQ(ds.field("CODIGO").asString(), "000009");
    EXPECT_EQ(stored("NASC", "000009").toDate(), QDate(2025, 1, 10));
}

TEST_P(DatasetTest, RecalculateFillsTheCalculatedFieldsFromWhatCameAfterTheRead)
{
    db::Dataset ds(c(), "SELECT CODIGO, NOME FROM CLI ORDER BY CODIGO");
    ds.setTable("CLI");
    ds.setKeyFields({"CODIGO"});
    ds.addCalculatedField("APELIDO");
    QHash<QString, QString> nicknames; // known only once the rows are in
    ds.setOnCalcFields([&nicknames](db::Dataset &d) {
        // Fields go by position here: 0 is CODIGO, 1 is NOME, and the calculated one follows the
        // selected columns as 2.
        const auto it = nicknames.constFind(d.field(0).asString());
        if (it != nicknames.constEnd())
            d.field(2).setValue(*it);
    });
    ds.open();
    EXPECT_TRUE(ds.rowValue(0, 2).isNull());
    nicknames = {{"000001", "NANI"}, {"000003", "PEPE"}};
    // A row written since is not read.
    db::exec(c(), "INSERT INTO CLI VALUES ('000005', 'NOVO', 0, NULL, 1)");
    int changes = 0;
    QObject::connect(&ds, &db::Dataset::rowsChanged, [&changes] { ++changes; });
    ds.next();
    // Runs the hook again over the rows already in memory, without querying. The count stays at 4
    // despite the new row, and views are told once, not once per row.
    ds.recalculate();
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(ds.recordCount(), 4);
    QStringList shown;
    for (int row = 0; row < ds.recordCount(); ++row)
        shown << ds.rowValue(row, 2).toString();
    EXPECT_EQ(shown, (QStringList{"NANI", "", "PEPE", ""}));
    EXPECT_EQ(ds.recNo(), 2) << "the current row stays";
    EXPECT_EQ(ds.field("APELIDO").asString(), "");
    ds.edit();
    nicknames.insert("000002", "JOCA");
    ds.recalculate();
    EXPECT_EQ(ds.field("APELIDO").asString(), "JOCA") << "the row in edit too";
    ds.cancel();
}

// Both engines must report a lost race as an update conflict, though they reach it differently, so
// callers can offer a retry without knowing the engine.
TEST_P(DatasetTest, PostLosingARaceForTheRowIsAConflictToRetry)
{
    auto ds = customers();
    auto other = second();
    if (GetParam() == Engine::Firebird) {
        // The other workstation commits a change made after this transaction began.
        c().begin();
        db::exec(*other, "UPDATE CLI SET NOME = 'OUTRA' WHERE CODIGO = '000001'");
    } else {
        // The other workstation holds the row; this one stops waiting after a second.
        db::exec(c(), "SET SESSION innodb_lock_wait_timeout = 1");
        other->begin();
        db::exec(*other, "UPDATE CLI SET NOME = 'OUTRA' WHERE CODIGO = '000001'");
        c().begin();
    }
    ds->edit();
    ds->field("NOME").setValue("MINHA");
    try {
        ds->post();
        FAIL() << "the post must lose the race";
    } catch (const db::Error &error) {
        EXPECT_TRUE(error.isUpdateConflict()) << error.what();
    }
    // Still in edit with the typed name, so the post can be tried again.
    EXPECT_EQ(ds->state(), db::DatasetState::Edit);
    c().rollback();
    other->rollback();
}

INSTANTIATE_TEST_SUITE_P(Engines, DatasetTest,
                         ::testing::Values(Engine::Firebird, Engine::MariaDb),
                         [](const ::testing::TestParamInfo<Engine> &info) {
                             // Becomes the suffix of each test's name, so a failure tells which
                             // engine it came from.
                             return info.param == Engine::Firebird ? "Firebird" : "MariaDb";
                         });

// A money column shown without a mask keeps the decimal comma on every row, whether the
// driver or the native reader gave it, and after a value written is read back: "0.01" reads as
// a thousands separator to a Brazilian shop.
TEST_P(DatasetTest, NumbersWithoutAMaskShowADecimalCommaOnEveryRow)
{
    // Different precisions are used because an engine may store and deliver them as different
    // types; the floating-point column covers the case with no fixed scale.
    db::exec(c(), "CREATE TABLE VAL (CODIGO INTEGER NOT NULL PRIMARY KEY, A NUMERIC(15,2), "
                  "B NUMERIC(15,3), C NUMERIC(9,2), D NUMERIC(4,2), E DOUBLE PRECISION)");
    // Enough rows for the reader's batches past the first.
    for (int code = 1; code <= 600; ++code)
        db::exec(c(), "INSERT INTO VAL VALUES (?, 0.01, 0.01, 0.01, 0.01, 0.01)", {code});
    db::Dataset ds(c(), "SELECT * FROM VAL ORDER BY CODIGO");
    ds.setTable("VAL");
    ds.setKeyFields({"CODIGO"});
    ds.open();
    const QStringList columns = {"A", "B", "C", "D", "E"};
    for (ds.first(); !ds.eof(); ds.next()) {
        for (const QString &column : columns) {
            // The message names the type the value arrived in, since the wrong separator may
            // affect just one of them.
            EXPECT_EQ(ds.field(column).displayText(), "0,01")
                << column.toStdString() << " row " << ds.recNo() << " "
                << ds.field(column).value().metaType().name();
        }
    }
    ds.first();
    ds.edit();
    for (const QString &column : columns)
        ds.field(column).setAsString("0,02");
    ASSERT_TRUE(ds.post());
    // Reads the rows again, so the text checked comes from the database and not from what was
    // typed into the buffer.
    ds.refresh();
    ds.first();
    for (const QString &column : columns)
        EXPECT_EQ(ds.field(column).displayText(), "0,02") << column.toStdString();
}
