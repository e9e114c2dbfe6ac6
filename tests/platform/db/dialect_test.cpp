/*
 * Runs SQL text built by db::Dialect on Firebird and MariaDB and expects the same answers from
 * both. Each parameterised test starts from a fresh fixture with a small table of known rows,
 * splices dialect fragments into a statement and compares the result with literal expectations.
 * Where the engines' DDL differs, the code picks the statement by the parameter. A second fixture
 * uses MariaDB alone: two connections to one database contend for row locks, to check which engine
 * errors count as a lost race and that a retried unit of work is stored once.
 */
#include "platform/db/dialect.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include "platform/db/transaction.h"
#include "support/mariadbtestserver.h"
#include "support/missing.h"
#include "support/testdatabase.h"

#include <QDateTime>
#include <QSemaphore>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

namespace db = kd::db;
namespace kt = kd::testing;

namespace {

using DbEngine = db::Dialect::Engine;

// One MariaDB server for the whole program; each test gets a database of its own on it.
kt::MariaDbTestServer *mariaDb(QString *reason)
{
    // Function statics, so the server outlives the single test and is shut down when the program
    // ends.
    static std::unique_ptr<kt::MariaDbTestServer> server;
    static QString why;
    static bool tried = false;
    // The flag marks the attempt, not the result: after a failed start the server stays null, and
    // testing for null would try the start again for each test. Later callers get the stored
    // reason instead.
    if (!tried) {
        tried = true;
        server = kt::MariaDbTestServer::start(&why);
    }
    *reason = why;
    return server.get();
}

// Gives a test an open connection, on the engine its parameter names, to a database holding the
// table T with six rows. SetUp fills one of two owners, m_firebird or m_own, and points
// m_connection at the connection that owner holds. The helpers go through that pointer, so a test
// need not know which owner is in use.
class DialectTest : public ::testing::TestWithParam<DbEngine>
{
protected:
    void SetUp() override
    {
        if (GetParam() == DbEngine::MariaDb) {
            QString reason;
            kt::MariaDbTestServer *server = mariaDb(&reason);
            if (!server)
                KARDOMIR_MISSING(reason);
            m_params = server->createDatabase();
            m_own = std::make_unique<db::Connection>(QStringLiteral("dialect"), m_params);
            m_own->open();
            m_connection = m_own.get();
        } else {
            // Built here and not with the fixture, so that a MariaDB run creates no Firebird
            // database.
            m_firebird.emplace();
            m_params = m_firebird->params();
            m_connection = &m_firebird->connection();
        }
        // The tests that lock rows or work in a transaction need a transactional table, so InnoDB
        // is named and not left to the server's default. Firebird knows no such clause and gets an
        // empty text.
        const QString engine = mariaDbEngine() ? QStringLiteral(" ENGINE=InnoDB") : QString();
        exec("CREATE TABLE T (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(6), X INTEGER)"
             + engine);
        // Names with a percent sign, an underscore, an exclamation mark and a quote stand beside
        // near twins: ABXC would match the pattern AB%C and AXB would match A_B if the wildcards
        // were not taken as plain characters. Many expectations below rest on these six rows and
        // their order.
        const QVariantList names{"AB%C", "ABXC", "A_B", "AXB", "A!Z", "O'B"};
        for (int i = 0; i < names.size(); ++i) {
            // CODIGO counts from 1 while i counts from 0, so X is 1 in rows 1, 3 and 5 and null in
            // rows 2, 4 and 6.
            db::exec(c(), QStringLiteral("INSERT INTO T (CODIGO, NOME, X) VALUES (?, ?, ?)"),
                     {i + 1, names[i], i % 2 == 0 ? QVariant(1) : QVariant()});
        }
    }

    bool mariaDbEngine() const { return GetParam() == DbEngine::MariaDb; }
    db::Connection &c() { return *m_connection; }
    db::Dialect dialect() { return db::Dialect(c()); }
    void exec(const QString &sql) { db::exec(c(), sql); }

    // Gives the first column of the result as texts, in the order the engine returned the rows. A
    // null comes out as an empty text, and a result without rows as an empty list.
    QStringList column(const QString &sql, const QVariantList &params = {})
    {
        QStringList values;
        QSqlQuery q = db::exec(c(), sql, params);
        while (q.next())
            values << q.value(0).toString();
        return values;
    }

    std::optional<kt::TestDatabase> m_firebird;
    std::unique_ptr<db::Connection> m_own;
    // Not owned: it points at the connection of m_firebird or m_own and is valid only while that
    // owner lives.
    db::Connection *m_connection = nullptr;
    db::ConnectionParams m_params;
};

// The result becomes part of the test's name, where GoogleTest accepts letters, digits and
// underscores and needs a different name for each parameter.
std::string engineName(const ::testing::TestParamInfo<DbEngine> &info)
{
    return info.param == DbEngine::Firebird ? "Firebird" : "MariaDb";
}

} // namespace

TEST_P(DialectTest, TheDialectFollowsTheConnectionsEngine)
{
    EXPECT_EQ(dialect().engine(), GetParam());
}

TEST_P(DialectTest, FirstRowsLimitsAndSkipsInTheStatementsOrder)
{
    const db::Dialect d = dialect();
    const QString all = QStringLiteral("select CODIGO from T order by CODIGO desc");
    EXPECT_EQ(column(d.firstRows(all, 2)), QStringList({"6", "5"}));
    // The second number is the rows to skip, the first the rows to give: from 6, 5, 4, 3, 2, 1 the
    // first three go and the next two are 3 and 2.
    EXPECT_EQ(column(d.firstRows(all, 2, 3)), QStringList({"3", "2"}));
    // A limit beyond the end is no error: five rows skipped leave one, although ten are asked for.
    EXPECT_EQ(column(d.firstRows(all, 10, 5)), QStringList({"1"}));
    // Distinct values, a sub-select and a row lock keep their meaning around the limit.
    EXPECT_EQ(column(d.firstRows("select distinct X from T where X is not null", 5)),
              QStringList({"1"}));
    // A sub-select used as a value must give one row at most. Row 1 has X = 1, which rows 1, 3 and
    // 5 share; in descending order the first is 5, whose name is A!Z.
    EXPECT_EQ(column("select ("
                     + d.firstRows("select NOME from T u where u.X = T.X order by "
                                   "u.CODIGO desc",
                                   1)
                     + ") from T where CODIGO = 1"),
              QStringList({"A!Z"}));
    // Row locks last as long as their transaction, so the locking statements run inside one.
    // Nothing is written, hence no commit.
    db::Transaction work(c());
    EXPECT_EQ(column(d.firstRows(d.locking("select CODIGO from T where CODIGO > 4 order by "
                                           "CODIGO"),
                                 1)),
              QStringList({"5"}));
    // The same two wrappers nested the other way round: limit inside, lock outside. Both orders
    // have to give a statement the engine accepts.
    EXPECT_EQ(column(d.locking(d.firstRows("select CODIGO from T order by CODIGO", 1))),
              QStringList({"1"}));
}

TEST_P(DialectTest, StartsWithTakesTheBoundTextsWildcardsAsPlainCharacters)
{
    struct Row
    {
        const char *typed;
        QStringList found;
    };
    // With the percent sign as a wildcard, "AB%" would also find ABXC, and "A_" would find all
    // five names that begin with A. No name begins with a percent sign, so that text finds
    // nothing, while the empty text is the beginning of every name. The names found are listed in
    // CODIGO order, as the query sorts them.
    const Row rows[] = {
        {"AB", {"AB%C", "ABXC"}},
        {"AB%", {"AB%C"}},
        {"A_", {"A_B"}},
        {"A!", {"A!Z"}},
        {"O'", {"O'B"}},
        {"%", {}},
        {"", {"AB%C", "ABXC", "A_B", "AXB", "A!Z", "O'B"}},
        {"ABXC", {"ABXC"}},
    };
    const db::Dialect d = dialect();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(
            column("select NOME from T where " + d.startsWith("NOME", "?") + " order by CODIGO",
                   {QString::fromUtf8(row.typed)}),
            row.found);
    }
    // Wider than the column: nothing begins with it, and the engine does not refuse it.
    EXPECT_EQ(column("select NOME from T where " + d.startsWith("NOME", "?", 1024),
                     {QStringLiteral("ABXCDEFGHIJ")}),
              QStringList());
    // Here the pattern is written by hand and its percent signs do act as wildcards. It is longer
    // than the six characters of NOME, so the width given to text() has to make room for it; the
    // surplus signs match nothing, and ABXC is found by its XC.
    EXPECT_EQ(
        column("select NOME from T where NOME like " + d.text(":texto", 1024) + " order by CODIGO",
               {QStringLiteral("%XC%%%%%%%%%")}),
        QStringList({"ABXC"}));
}

TEST_P(DialectTest, ContainsFindsTheBoundTextAnywhereInEitherCase)
{
    struct Row
    {
        const char *typed;
        QStringList found;
    };
    // The lower-case "xc" and "!z" must find upper-case names, and the wildcards again count as
    // themselves: "_" finds A_B alone. "B" misses only A!Z.
    const Row rows[] = {
        {"B", {"AB%C", "ABXC", "A_B", "AXB", "O'B"}},
        {"xc", {"ABXC"}},
        {"%", {"AB%C"}},
        {"_", {"A_B"}},
        {"!z", {"A!Z"}},
        {"'", {"O'B"}},
    };
    const db::Dialect d = dialect();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(
            column("select NOME from T where " + d.contains("NOME", "?") + " order by CODIGO",
                   {QString::fromUtf8(row.typed)}),
            row.found);
    }
    // The second argument is an SQL expression, so a quoted literal works as well as a
    // placeholder.
    EXPECT_EQ(column("select NOME from T where " + d.contains("NOME", "'XC'")),
              QStringList({"ABXC"}));
}

TEST_P(DialectTest, SameTakesTwoNullsAsEqual)
{
    const db::Dialect d = dialect();
    const QString sql = "select CODIGO from T where " + d.same("X", "?") + " order by CODIGO";
    // A typed null is bound. With a plain equals sign the comparison would be unknown for each row
    // and nothing would be found; here the three rows whose X is null answer.
    EXPECT_EQ(column(sql, {QVariant(QMetaType(QMetaType::Int))}), QStringList({"2", "4", "6"}));
    EXPECT_EQ(column(sql, {1}), QStringList({"1", "3", "5"}));
    // A null in the column is not equal to a value: the rows without X stay out when 7 is asked
    // for.
    EXPECT_EQ(column(sql, {7}), QStringList());
}

TEST_P(DialectTest, NextValueTakesTheSchemasSequenceInTurn)
{
    // Created as the schema update creates its generators on each engine.
    exec(mariaDbEngine() ? QStringLiteral("CREATE SEQUENCE GEN_T START WITH 41 NOCACHE")
                         : QStringLiteral("CREATE SEQUENCE GEN_T"));
    // SET GENERATOR stores the current value, and the next one taken is one higher, so 40 here
    // matches START WITH 41 on MariaDB.
    if (!mariaDbEngine())
        exec(QStringLiteral("SET GENERATOR GEN_T TO 40"));
    const db::Dialect d = dialect();
    EXPECT_EQ(db::scalar(c(), d.nextValueQuery("GEN_T")).toLongLong(), 41);
    // Taking the value inside a larger expression also moves the sequence on: 42 + 100 gives 142,
    // and the next call gets 43. The condition keeps the select to one row, since a value is taken
    // for each row.
    EXPECT_EQ(db::scalar(c(), "select " + d.nextValue("GEN_T") + " + 100 from T where CODIGO = 1")
                  .toLongLong(),
              142);
    EXPECT_EQ(db::scalar(c(), d.nextValueQuery("GEN_T")).toLongLong(), 43);
}

TEST_P(DialectTest, CastsGiveTheSameValuesOnBothEngines)
{
    using Type = db::Dialect::Type;
    const db::Dialect d = dialect();
    // Four of the seven columns have a placeholder, and the bound values follow their order: the
    // text, the timestamp, the timestamp cut down to a date, and the time.
    QSqlQuery q = db::exec(
        c(),
        "select " + d.cast("?", Type::Text, 40) + ", " + d.cast("''", Type::Text, 1) + ", "
            + d.cast("null", Type::Text, 6) + ", " + d.cast("CODIGO", Type::Double) + " / 4, "
            + d.cast("?", Type::Timestamp) + ", "
            + d.cast(d.cast("?", Type::Timestamp), Type::Date) + ", " + d.cast("?", Type::Time)
            + " from T where CODIGO = 3",
        {QStringLiteral("ab "), QDateTime(QDate(2026, 12, 19), QTime(10, 30, 15, 250)),
         QDateTime(QDate(2026, 12, 19), QTime(23, 59, 59)), QTime(8, 5, 0, 125)});
    ASSERT_TRUE(q.next());
    // The blank at the end must survive the cast.
    EXPECT_EQ(q.value(0).toString(), "ab ");
    EXPECT_EQ(q.value(1).toString(), "");
    EXPECT_TRUE(q.value(2).isNull());
    // Row 3 gives 3 / 4. As whole numbers that would be 0; the cast to Double makes it 0.75.
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 0.75);
    EXPECT_EQ(q.value(4).toDateTime(), QDateTime(QDate(2026, 12, 19), QTime(10, 30, 15, 250)));
    // One second before midnight must stay on the 19th: the cast drops the time and does not round
    // to the next day.
    EXPECT_EQ(q.value(5).toDate(), QDate(2026, 12, 19));
    EXPECT_EQ(q.value(6).toTime(), QTime(8, 5, 0, 125));
}

// Ordinals kept as text compare as numbers ("10" above "9"), and a date moves on by a
// number of days that a column holds.
TEST_P(DialectTest, TextsCountAsWholeNumbersAndDatesMoveOnByDays)
{
    using Type = db::Dialect::Type;
    // Compared as texts, '9' would be above '10', so a maximum of 10 shows that numbers were
    // compared. X becomes the number of days for the query further down.
    exec("UPDATE T SET NOME = '9', X = 30 WHERE CODIGO = 1");
    exec("UPDATE T SET NOME = '10', X = 1 WHERE CODIGO = 2");
    const db::Dialect d = dialect();
    EXPECT_EQ(db::scalar(c(), "select max(" + d.cast("NOME", Type::Integer)
                                  + ") from T where CODIGO in (1, 2)")
                  .toInt(),
              10);
    const QString moved = "select " + d.addDays(d.cast("?", Type::Timestamp), "X")
                          + " from T where CODIGO = ?";
    const QDateTime last(QDate(2026, 1, 31), QTime(9, 15));
    // Thirty days from 31 January 2026: the 28th lands on 28 February, and two more give 2 March.
    // The time of day is kept.
    EXPECT_EQ(db::scalar(c(), moved, {last, 1}).toDateTime(),
              QDateTime(QDate(2026, 3, 2), QTime(9, 15)));
    EXPECT_EQ(db::scalar(c(), moved, {last, 2}).toDateTime(),
              QDateTime(QDate(2026, 2, 1), QTime(9, 15)));
}

TEST_P(DialectTest, MillisecondsBetweenCountsWholeMilliseconds)
{
    const db::Dialect d = dialect();
    // The earlier moment comes first. One day is 86,400,000 ms and 1.250 s adds 1,250, which makes
    // 86,401,250.
    EXPECT_EQ(db::scalar(c(),
                         "select " + d.millisecondsBetween("?", "?")
                             + " from T where "
                               "CODIGO = 1",
                         {QDateTime(QDate(1900, 1, 1), QTime(0, 0)),
                          QDateTime(QDate(1900, 1, 2), QTime(0, 0, 1, 250))})
                  .toLongLong(),
              86401250LL);
}

TEST_P(DialectTest, CaselessComparesTheColumnWithUpperCaseText)
{
    exec("UPDATE T SET NOME = 'abxc' WHERE CODIGO = 2");
    const db::Dialect d = dialect();
    // The dialect folds the column alone; the bound text has to be in upper case already.
    EXPECT_EQ(column("select CODIGO from T where " + d.caseless("NOME") + " = ?",
                     {QStringLiteral("ABXC")}),
              QStringList({"2"}));
    // startsWith accepts an expression in place of a column name, so the folded column can be
    // searched and sorted too: AB%C comes before ABXC.
    EXPECT_EQ(column("select CODIGO from T where " + d.startsWith(d.caseless("NOME"), "?")
                         + " order by " + d.caseless("NOME"),
                     {QStringLiteral("AB")}),
              QStringList({"1", "2"}));
}

TEST_P(DialectTest, UpdateReturningAnswersTheStoredValueOrNothing)
{
    db::Transaction work(c());
    // A_B is row 3, so the new key is 43. The returned value is the one after the update, even
    // though the column read is the one being changed.
    EXPECT_EQ(
        db::updateReturning(c(), "T", "CODIGO", "CODIGO + 40", "NOME = ?", {"A_B"}).toLongLong(),
        43);
    EXPECT_EQ(db::scalar(c(), "select NOME from T where CODIGO = 43").toString(), "A_B");
    // No row matched gives an invalid QVariant, which a caller can tell from a stored value.
    EXPECT_FALSE(
        db::updateReturning(c(), "T", "CODIGO", "CODIGO + 40", "NOME = ?", {"NADA"}).isValid());
    work.commit();
}

TEST_P(DialectTest, PipesJoinTextsOnBothEngines)
{
    // MariaDB reads two pipes as a logical OR unless the session's SQL mode includes
    // PIPES_AS_CONCAT, so this also checks how the connection is set up. The number is turned into
    // text by the engine.
    EXPECT_EQ(db::scalar(c(), "select NOME || '-' || CODIGO from T where CODIGO = 2").toString(),
              "ABXC-2");
}

TEST_P(DialectTest, TheCatalogueTellsWhatTheDatabaseHolds)
{
    exec("CREATE INDEX IX_T_NOME ON T (NOME)");
    exec(mariaDbEngine()
             ? QStringLiteral("CREATE TRIGGER TG_T BEFORE INSERT ON T FOR EACH ROW SET NEW.X = 0")
             : QStringLiteral("CREATE TRIGGER TG_T FOR T BEFORE INSERT AS BEGIN NEW.X = 0; END"));
    db::Connection &conn = c();
    EXPECT_TRUE(db::tableExists(conn, "T"));
    // Names are looked up without regard to case, for tables here and for columns below.
    EXPECT_TRUE(db::tableExists(conn, "t"));
    EXPECT_FALSE(db::tableExists(conn, "T2"));
    EXPECT_TRUE(db::columnExists(conn, "T", "nome"));
    EXPECT_FALSE(db::columnExists(conn, "T", "NOMES"));
    EXPECT_FALSE(db::columnExists(conn, "T2", "NOME"));
    EXPECT_TRUE(db::indexExists(conn, "IX_T_NOME"));
    EXPECT_FALSE(db::indexExists(conn, "IX_T_X"));
    EXPECT_TRUE(db::triggerExists(conn, "TG_T"));
    EXPECT_FALSE(db::triggerExists(conn, "TG_U"));
    EXPECT_EQ(db::columnSize(conn, "T", "NOME"), 6);
    // A column that is not text and a column that does not exist both give 0, so a caller who must
    // tell them apart has to ask columnExists.
    EXPECT_EQ(db::columnSize(conn, "T", "X"), 0);
    EXPECT_EQ(db::columnSize(conn, "T", "NADA"), 0);
}

TEST_P(DialectTest, LimitedChangesAtMostTheRowsAsked)
{
    // Three rows have a null X and one may change. Without an order the engine is free to choose
    // which, so only the count is checked.
    db::exec(c(), dialect().limited(QStringLiteral("update T set X = 7 where X is null"), 1));
    EXPECT_EQ(column("select count(*) from T where X = 7"), QStringList({"1"}));
    // Three rows have X = 1; two are deleted and one remains.
    db::exec(c(), dialect().limited(QStringLiteral("delete from T where X = 1"), 2));
    EXPECT_EQ(column("select count(*) from T where X = 1"), QStringList({"1"}));
}

TEST_P(DialectTest, RequiredColumnsAreThoseWithNoNullAndNoDefaultWithTheirKind)
{
    const QString engine = mariaDbEngine() ? QStringLiteral(" ENGINE=InnoDB") : QString();
    // E and G have a default and H accepts null, so an insert may leave these three out; the other
    // five must be given.
    exec("CREATE TABLE R (A INTEGER NOT NULL, B VARCHAR(3) NOT NULL, C DATE NOT NULL, "
         "D TIME NOT NULL, E TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL, F NUMERIC(15,2) NOT "
         "NULL, G VARCHAR(3) DEFAULT 'X' NOT NULL, H VARCHAR(3))"
         + engine);
    using Kind = db::RequiredColumn::Kind;
    std::vector<std::pair<QString, Kind>> found;
    for (const db::RequiredColumn &column : db::requiredColumns(c(), "r"))
        found.emplace_back(column.name, column.kind);
    // The vectors are compared element by element, so the columns must also come in the table's
    // order. INTEGER and NUMERIC are both Number.
    const std::vector<std::pair<QString, Kind>> expected{{"A", Kind::Number},
                                                         {"B", Kind::Text},
                                                         {"C", Kind::Date},
                                                         {"D", Kind::Time},
                                                         {"F", Kind::Number}};
    EXPECT_EQ(found, expected);
}

// Each TEST_P above runs once for each engine listed here.
INSTANTIATE_TEST_SUITE_P(Engines, DialectTest,
                         ::testing::Values(DbEngine::Firebird, DbEngine::MariaDb), engineName);

namespace {

// Gives a test its own MariaDB database with one open connection, m_a, and the table R holding
// kRows rows with N at 0. A test opens its second connection from m_params, so that both see the
// same rows.
class MariaDbRace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_server = mariaDb(&reason);
        if (!m_server)
            KARDOMIR_MISSING(reason);
        m_params = m_server->createDatabase();
        m_a = std::make_unique<db::Connection>(QStringLiteral("race_a"), m_params);
        m_a->open();
        // InnoDB locks rows and detects deadlocks. The primary key matters too: an update by
        // CODIGO finds its row through it, while without an index it would lock every row it
        // scanned.
        db::exec(*m_a, "CREATE TABLE R (CODIGO INTEGER NOT NULL PRIMARY KEY, N INTEGER) "
                       "ENGINE=InnoDB");
        for (int i = 1; i <= kRows; ++i)
            db::exec(*m_a, "INSERT INTO R VALUES (?, 0)", {i});
    }

    // Must stay well above 1: InnoDB rolls back the transaction that changed fewer rows, and the
    // deadlock test counts on the one holding a single row being chosen.
    static constexpr int kRows = 20;
    kt::MariaDbTestServer *m_server = nullptr;
    db::ConnectionParams m_params;
    std::unique_ptr<db::Connection> m_a;
};

} // namespace

TEST_F(MariaDbRace, ADeadlockIsALostRaceThatTheRetryRunsAgain)
{
    // b writes every row but the first while a holds the first; each then asks for the
    // other's row. The engine ends the lighter one, a, which the retry then runs again.
    QSemaphore aHoldsFirst;
    QSemaphore bHoldsRest;
    // An exception leaving the thread's function would end the program, so the failure is kept as
    // text and checked after the join.
    QString threadFailure;
    std::thread b([&] {
        try {
            // Opened inside the thread, since Qt allows a database connection to be used only from
            // the thread that created it.
            db::Connection other(QStringLiteral("race_b"), m_params);
            other.open();
            aHoldsFirst.acquire();
            db::Transaction work(other);
            db::exec(other, "UPDATE R SET N = N + 10 WHERE CODIGO > 1");
            bHoldsRest.release();
            db::exec(other, "UPDATE R SET N = N + 10 WHERE CODIGO = 1");
            work.commit();
        } catch (const db::Error &error) {
            threadFailure = error.engineText();
            // If b fails before its own release, a would wait for ever; after it, a spare release
            // does no harm, as a acquires once.
            bHoldsRest.release();
        }
    });
    int attempts = 0;
    QString lostWith;
    const int lost = db::retryOnLostRace(
        *m_a,
        [&] {
            ++attempts;
            db::exec(*m_a, "UPDATE R SET N = N + 1 WHERE CODIGO = 1");
            // The meeting takes place on the first attempt alone. b signals once in a normal run,
            // so a second acquire would hang the retry.
            if (attempts == 1) {
                aHoldsFirst.release();
                bHoldsRest.acquire();
            }
            try {
                db::exec(*m_a, "UPDATE R SET N = N + 1 WHERE CODIGO = 2");
            } catch (const db::Error &error) {
                // The code is noted for the check below and the error passed on; swallowed here,
                // it would make the failed unit look finished to retryOnLostRace.
                lostWith = error.nativeCode();
                throw;
            }
        },
        5);
    // Joining first makes threadFailure readable without a race and ensures that b's transaction
    // has ended before the sums are read.
    b.join();
    EXPECT_EQ(threadFailure, QString());
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(lostWith, "1213");
    // Both units whole: b's on every row, a's once on rows 1 and 2.
    EXPECT_EQ(db::scalar(*m_a, "SELECT N FROM R WHERE CODIGO = 1").toInt(), 11);
    EXPECT_EQ(db::scalar(*m_a, "SELECT N FROM R WHERE CODIGO = 2").toInt(), 11);
    // b adds 10 to each of the 20 rows and a adds 1 to two of them: 202. A first attempt only
    // partly undone would make it more.
    EXPECT_EQ(db::scalar(*m_a, "SELECT SUM(N) FROM R").toInt(), 10 * kRows + 2);
}

TEST_F(MariaDbRace, ALockWaitTimeOutIsALostRace)
{
    db::Connection holder(QStringLiteral("race_holder"), m_params);
    holder.open();
    db::Transaction held(holder);
    // Left uncommitted, so the lock on row 1 is held until the test ends.
    db::exec(holder, "UPDATE R SET N = 5 WHERE CODIGO = 1");
    // The wait is cut to one second for this session; InnoDB's default is 50.
    db::exec(*m_a, "SET SESSION innodb_lock_wait_timeout = 1");
    db::Transaction work(*m_a);
    try {
        db::exec(*m_a, "UPDATE R SET N = 6 WHERE CODIGO = 1");
        FAIL() << "the row is held by another transaction";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.nativeCode(), "1205") << error.engineText().toStdString();
        // The timeout must fall in the same class as a conflict over an update, so that callers
        // can treat it as a lost race.
        EXPECT_TRUE(error.isUpdateConflict());
    }
}
