/*
 * Exercises the database layer against real engines: embedded Firebird files, a Firebird or
 * MariaDB test server and a private MariaDB server. Statements run through free functions on a
 * connection, and scope objects begin a transaction and roll it back unless it was committed.
 * Failures arrive as one error type that holds a sentence for the clerk apart from the engine's
 * own text, and several tests check both sides. Helpers shared by tests hold the read scope and
 * write conflict scenarios, so that different databases must behave alike.
 */
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/firebirdfile.h"
#include "platform/db/handletransaction.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/missing.h"

#include "support/mariadbtestserver.h"
#include "support/testdatabase.h"

#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <memory>

namespace db = kd::db;
namespace kt = kd::testing;

namespace {

// Gives each test its own database with an empty table T, so the row counts below start from zero.
class ConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db::exec(m_db.connection(),
                 "CREATE TABLE T (CODIGO VARCHAR(6) NOT NULL PRIMARY KEY, NOME VARCHAR(60), "
                 "VALOR NUMERIC(15,2), DATA DATE)");
    }

    // Reads through the same connection that wrote, so inside an open transaction it would count
    // uncommitted rows too. The tests call it after their scopes have closed.
    int count() { return db::scalar(m_db.connection(), "SELECT COUNT(*) FROM T").toInt(); }

    kt::TestDatabase m_db;
};

} // namespace

TEST(FirebirdFile, CreatesAnEmptyUtf8DatabaseThatOpensEmbedded)
{
    const QString path = kt::scratchFolder() + "/created-by-test.fdb";
    // A file left by an interrupted run would make the creation fail, as the second creation below
    // shows.
    QFile::remove(path);
    const db::ConnectionParams params = kt::TestDatabase::embeddedParams(path);
    db::createFirebirdDatabase(params);
    {
        // The inner scope closes the connection before the file is removed at the end.
        db::Connection connection("probe", params);
        connection.open();
        EXPECT_TRUE(connection.isFirebird());
        // The system column is fixed-width and padded with blanks, so it is trimmed before the
        // comparison.
        EXPECT_EQ(db::scalar(connection, "SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM "
                                         "RDB$DATABASE")
                      .toString(),
                  "UTF8");
        EXPECT_EQ(db::scalar(connection, "SELECT MON$PAGE_SIZE FROM MON$DATABASE").toInt(), 16384);
    }
    EXPECT_THROW(db::createFirebirdDatabase(params), db::Error) << "the file already exists";
    QFile::remove(path);
}

TEST_F(ConnectionTest, BoundTextWithApostropheAndAccentsRoundTrips)
{
    const QString name = QString::fromUtf8("D'Ávila São João ç ñ €");
    db::exec(m_db.connection(), "INSERT INTO T (CODIGO, NOME) VALUES (?, ?)", {"000001", name});
    // The same text serves as stored value and as search value, so a wrong conversion in either
    // direction shows up as no match or as a different text.
    EXPECT_EQ(
        db::scalar(m_db.connection(), "SELECT NOME FROM T WHERE NOME = ?", {name}).toString(),
        name);
    // The named form must bind the same way as the positional one.
    EXPECT_EQ(db::scalarNamed(m_db.connection(), "SELECT CODIGO FROM T WHERE NOME = :nome",
                              {{"nome", name}})
                  .toString(),
              "000001");
    // The text is a value, never SQL: an injection attempt finds nothing and drops nothing.
    EXPECT_FALSE(
        db::scalar(m_db.connection(), "SELECT CODIGO FROM T WHERE NOME = ?", {"x' OR '1'='1"})
            .isValid());
    EXPECT_EQ(count(), 1);
}

TEST_F(ConnectionTest, AStatementShortOfItsValuesIsRefusedAndWritesNothing)
{
    // Two marks and one value: the call must throw instead of storing a row with a NULL in NOME.
    EXPECT_THROW(
        db::exec(m_db.connection(), "INSERT INTO T (CODIGO, NOME) VALUES (?, ?)", {"000001"}),
        db::Error);
    EXPECT_EQ(count(), 0);
    // A "?" inside a quoted text, a quoted name or a comment is not a mark.
    db::exec(m_db.connection(),
             "INSERT INTO T (CODIGO, NOME) /* why? */ VALUES (?, 'who?') -- and?\n", {"000002"});
    // The statement holds four question marks, but those in the comment, in 'who?' and after the
    // dashes do not count. One mark is left for the one value, and the row goes in.
    EXPECT_EQ(count(), 1);
}

TEST_F(ConnectionTest, ARowByColumnNameIsBoundAndANameThatIsNotPlainIsRefusedUnwritten)
{
    // Column names become part of the statement text, since SQL can bind values but not names. A
    // name carrying a parenthesis and quotes is therefore refused before anything is written.
    EXPECT_THROW(db::insertRow(m_db.connection(), "T",
                               {{"CODIGO", "000001"}, {"NOME) VALUES ('x'); --", "y"}}),
                 db::Error);
    EXPECT_EQ(count(), 0);
    // Much the same text is harmless as a value, because values are bound. It must come back
    // unchanged.
    db::insertRow(m_db.connection(), "T",
                  {{"CODIGO", "000002"}, {"NOME", "x' OR '1'='1"}, {"VALOR", 12.5}});
    EXPECT_EQ(
        db::scalar(m_db.connection(), "SELECT NOME FROM T WHERE CODIGO = '000002'").toString(),
        "x' OR '1'='1");
    EXPECT_EQ(count(), 1);
}

TEST_F(ConnectionTest, TransactionCommitsRollsBackAndNestedJoins)
{
    db::Connection &c = m_db.connection();
    {
        db::Transaction work(c);
        db::exec(c, "INSERT INTO T (CODIGO) VALUES ('000001')");
    }
    EXPECT_EQ(count(), 0) << "leaving the scope uncommitted rolls back";
    // The rollback on leaving the scope must also end the transaction, or the next block would
    // join it instead of starting its own.
    EXPECT_FALSE(c.inTransaction());

    {
        db::Transaction outer(c);
        db::exec(c, "INSERT INTO T (CODIGO) VALUES ('000002')");
        {
            db::Transaction inner(c);
            // The inner object joins the transaction already open, so its commit marks its part as
            // done and leaves the real commit to the outer one.
            EXPECT_FALSE(inner.isOuter());
            db::exec(c, "INSERT INTO T (CODIGO) VALUES ('000003')");
            inner.commit();
            EXPECT_TRUE(c.inTransaction()) << "an inner commit does not end the transaction";
        }
        outer.commit();
        // A transaction object can be committed once; the second call throws and the rows already
        // committed stay.
        EXPECT_THROW(outer.commit(), db::Error);
    }
    // 000002 from the outer unit and 000003 from the inner one; 000001 was rolled back.
    EXPECT_EQ(count(), 2);

    {
        db::Transaction outer(c);
        db::exec(c, "INSERT INTO T (CODIGO) VALUES ('000004')");
        {
            db::Transaction inner(c);
            db::exec(c, "INSERT INTO T (CODIGO) VALUES ('000005')");
        }
        // The inner scope ended without a commit, so the outer commit must throw: committing would
        // keep 000004 without the 000005 that belongs with it.
        EXPECT_THROW(outer.commit(), db::Error) << "a failed inner unit dooms the outer one";
    }
    // Still the two rows from before, so both 000004 and 000005 are gone.
    EXPECT_EQ(count(), 2);
    EXPECT_FALSE(c.inTransaction());
}

namespace {

// A read scope of its own refuses writes and sees what stood when it began; inside a unit of
// work it reads there and leaves it whole.
void expectReadScopesReadOnly(db::Connection &c, const QString &table)
{
    // The table must be empty on entry, because the counts below are absolute: 1 after this
    // insert, 2 after the unit of work.
    db::exec(c, QStringLiteral("INSERT INTO %1 (CODIGO) VALUES ('000001')").arg(table));
    {
        db::ReadScope read(c);
        EXPECT_TRUE(c.inTransaction());
        EXPECT_EQ(db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 1);
        // The refused insert throws inside the scope; the scope must still close its transaction
        // on the way out, which is checked next.
        EXPECT_THROW(
            db::exec(c, QStringLiteral("INSERT INTO %1 (CODIGO) VALUES ('000002')").arg(table)),
            db::Error);
    }
    EXPECT_FALSE(c.inTransaction());
    {
        db::Transaction work(c);
        db::exec(c, QStringLiteral("INSERT INTO %1 (CODIGO) VALUES ('000003')").arg(table));
        {
            db::ReadScope read(c);
            // One committed row plus the uncommitted 000003 makes 2: the nested read runs in the
            // caller's transaction, since a separate one would see 1.
            EXPECT_EQ(db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(),
                      2);
        }
        // Leaving the nested read must not end the surrounding transaction, or the commit below
        // would have nothing to commit.
        EXPECT_TRUE(c.inTransaction());
        work.commit();
    }
    EXPECT_EQ(db::scalar(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 2);
    // The next unit of work writes again.
    db::Transaction after(c);
    // Guards against the read-only mode staying on the connection after a read scope has ended.
    db::exec(c, QStringLiteral("INSERT INTO %1 (CODIGO) VALUES ('000004')").arg(table));
    after.commit();
}

} // namespace

TEST_F(ConnectionTest, AReadScopeIsAReadOnlyTransaction)
{
    expectReadScopesReadOnly(m_db.connection(), QStringLiteral("T"));
}

// A database of a private MariaDB server holding the table T (CODIGO VARCHAR(6) key).
class MariaDbConnection : public ::testing::Test
{
protected:
    // Without a server the tests are skipped on a developer's machine but fail where CI is "true",
    // so a broken CI setup cannot pass unnoticed. Either way gtest does not run the test body, and
    // m_connection stays null.
    void SetUp() override
    {
        QString reason;
        m_server = kt::MariaDbTestServer::start(&reason);
        if (!m_server) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                FAIL() << reason.toStdString();
            GTEST_SKIP() << reason.toStdString();
        }
        m_connection = std::make_unique<db::Connection>(QStringLiteral("mariadb"),
                                                        m_server->createDatabase());
        m_connection->open();
        // InnoDB is named because the tests need transactions; an engine without them, such as
        // MyISAM, would keep rows despite a rollback.
        db::exec(*m_connection, QStringLiteral("CREATE TABLE T (CODIGO VARCHAR(6) NOT NULL "
                                               "PRIMARY KEY) ENGINE=InnoDB"));
    }
    // The connection is closed before its server goes. After a skipped SetUp both pointers are
    // null and the resets do nothing.
    void TearDown() override
    {
        m_connection.reset();
        m_server.reset();
    }

    std::unique_ptr<kt::MariaDbTestServer> m_server;
    std::unique_ptr<db::Connection> m_connection;
};

TEST_F(MariaDbConnection, AReadScopeIsAReadOnlyTransaction)
{
    // The same scenario as on Firebird, so both engines are held to the same rules.
    expectReadScopesReadOnly(*m_connection, QStringLiteral("T"));
}

TEST_F(MariaDbConnection, ATriggersSignalReachesTheClerkAsAFirebirdExceptionDoes)
{
    db::Connection &c = *m_connection;
    // SQLSTATE 45000 is the standard state for a condition raised by the user's own code, so its
    // message text is meant for people and may be shown.
    db::exec(c, QStringLiteral("CREATE TRIGGER T_BI BEFORE INSERT ON T FOR EACH ROW SIGNAL "
                               "SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'"));
    try {
        db::exec(c, QStringLiteral("INSERT INTO T (CODIGO) VALUES (?)"), {QStringLiteral("1")});
        FAIL() << "the trigger refuses every row";
    } catch (const db::Error &error) {
        // The clerk gets a fixed Portuguese opening followed by the trigger's message, without the
        // SQLSTATE or the statement.
        EXPECT_EQ(error.text(), QString::fromUtf8("O banco de dados recusou a operação: falha "
                                                  "injetada"));
        // The statement is kept on the engine side of the error, where it helps to find the cause.
        EXPECT_TRUE(error.engineText().contains(QStringLiteral("INSERT INTO T")))
            << error.engineText().toStdString();
    }
}

TEST_F(ConnectionTest, AHandleTransactionCommitsOnceAndRollsBackWhenLeftOpen)
{
    // The schema update's way: straight on the Qt handle, below Connection.
    QSqlDatabase handle = m_db.connection().sql();
    {
        db::HandleTransaction work(handle);
        // The query is a temporary that dies at the end of the line, so no active query is left on
        // the handle when the transaction ends.
        QSqlQuery(handle).exec("INSERT INTO T (CODIGO) VALUES ('000001')");
    }
    EXPECT_EQ(count(), 0) << "leaving the scope uncommitted rolls back";

    db::HandleTransaction work(handle);
    QSqlQuery(handle).exec("INSERT INTO T (CODIGO) VALUES ('000002')");
    work.commit();
    // The second commit must throw although the object is still in scope; the row count afterwards
    // shows that the first commit holds.
    EXPECT_THROW(work.commit(), db::Error);
    EXPECT_EQ(count(), 1);
}

TEST_F(ConnectionTest, FailingStatementThrowsTheDriverText)
{
    db::exec(m_db.connection(), "INSERT INTO T (CODIGO) VALUES ('000001')");
    try {
        // The same key again violates the primary key, an error that waiting or trying again
        // cannot cure.
        db::exec(m_db.connection(), "INSERT INTO T (CODIGO) VALUES ('000001')");
        FAIL() << "a duplicate key must throw";
    } catch (const db::Error &error) {
        EXPECT_TRUE(error.engineText().contains("PRIMARY", Qt::CaseInsensitive)) << error.what();
        // The clerk reads Portuguese, never the engine's words.
        EXPECT_FALSE(error.text().contains("PRIMARY", Qt::CaseInsensitive)) << error.what();
        // A duplicate key must not be taken for an update conflict, which is about another
        // transaction changing the same row.
        EXPECT_FALSE(error.isUpdateConflict());
    }
}

TEST_F(ConnectionTest, RepointMovesTheConnectionToAnotherDatabase)
{
    kt::TestDatabase other;
    // The table exists in the second database alone, so the count below can succeed only if the
    // connection really moved.
    db::exec(other.connection(), "CREATE TABLE ONLY_THERE (X INTEGER)");
    db::Connection &c = m_db.connection();
    c.repoint({}, other.path());
    // The caller does not have to open the connection again after repoint.
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(db::scalar(c, "SELECT COUNT(*) FROM ONLY_THERE").toInt(), 0);
}

namespace {

// b's transaction starts before a commits a change to the row that b then writes.
void expectSecondWriterRefused(db::Connection &a, db::Connection &b)
{
    // Both connections must point at the same database, and it must not have a table T yet.
    db::exec(a, "CREATE TABLE T (CODIGO VARCHAR(6) NOT NULL PRIMARY KEY, N INTEGER)");
    db::exec(a, "INSERT INTO T VALUES ('000001', 1)");
    EXPECT_EQ(db::scalar(b, "SELECT N FROM T").toInt(), 1);

    // The order matters: b begins before a commits, so the row's newest version is unknown to b's
    // transaction and its update must be refused. Had b begun after the commit, the update would
    // simply succeed.
    b.begin();
    {
        db::Transaction work(a);
        db::exec(a, "UPDATE T SET N = 2 WHERE CODIGO = '000001'");
        work.commit();
    }
    try {
        db::exec(b, "UPDATE T SET N = 3 WHERE CODIGO = '000001'");
        FAIL() << "the second writer must be refused";
    } catch (const db::Error &error) {
        EXPECT_TRUE(error.isUpdateConflict()) << error.what();
    }
    // Ends the refused transaction, so the next read starts afresh and sees a's value: 2, neither
    // the old 1 nor b's 3.
    b.rollback();
    EXPECT_EQ(db::scalar(b, "SELECT N FROM T").toInt(), 2);
}

} // namespace

TEST(ServerDatabase, TwoWorkstationsShareRowsAndASecondWriterGetsAConflict)
{
    QString why;
    auto server = kt::ServerTestDatabase::create(&why);
    // Without a test server there is nothing to compare, so the reason is handed to the macro
    // instead of running on with a null pointer.
    if (!server)
        KARDOMIR_MISSING(why);
    // Declared after the database, so this connection is destroyed before it.
    auto second = server->connect("second");
    expectSecondWriterRefused(server->connection(), *second);
}

TEST(EmbeddedDatabase, TwoConnectionsInOneProcessGetAConflictToo)
{
    kt::TestDatabase database;
    // No server arbitrates here: both connections live in this process on one embedded file, and
    // the outcome must still be the same.
    auto second = database.connect("second");
    expectSecondWriterRefused(database.connection(), *second);
}

TEST(UpdateConflict, RecognisesTheEnginesTexts)
{
    struct Row
    {
        const char *text;
        const char *code;
        bool conflict;
    };
    // Firebird and MariaDB wordings with their codes. Deadlocks, lock conflicts and lock timeouts
    // count as conflicts; the two duplicate key texts do not, whichever engine they come from.
    const Row rows[] = {
        {"update conflicts with concurrent update\nconcurrent transaction number is 9", "-913",
         true},
        {"deadlock", "-913", true},
        {"lock conflict on no wait transaction", "-901", true},
        {"Deadlock found when trying to get lock; try restarting transaction", "1213", true},
        {"Lock wait timeout exceeded; try restarting transaction", "1205", true},
        {"violation of PRIMARY or UNIQUE KEY constraint", "-803", false},
        {"Duplicate entry '1' for key 'PRIMARY'", "1062", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        // The error is built straight from text and code, so the MariaDB rows are checked without
        // a MariaDB server.
        EXPECT_EQ(db::Error(row.text, row.code).isUpdateConflict(), row.conflict);
    }
}

TEST_F(ConnectionTest, AnEngineTextNoSentenceKnowsReachesTheClerkInPortugueseWithItsCode)
{
    try {
        // The misspelt keyword makes the engine reject the statement while reading it, with a text
        // that has no Portuguese sentence of its own.
        db::exec(m_db.connection(), "SELEC 1 FROM RDB$DATABASE");
        FAIL() << "a statement the engine cannot read must throw";
    } catch (const db::Error &error) {
        EXPECT_TRUE(error.engineText().contains("SELEC")) << error.what();
        // The fallback sentence carries the engine's code, so a clerk can report something exact
        // without seeing the English text.
        EXPECT_TRUE(error.text().startsWith(
            QString::fromUtf8("O banco de dados recusou a operação (código ")))
            << error.what();
        EXPECT_FALSE(error.text().contains("SELEC")) << error.what();
    }
    // A table the database lacks is named, in Portuguese.
    try {
        db::exec(m_db.connection(), "SELECT * FROM NO_SUCH_TABLE");
        FAIL() << "an unknown table must throw";
    } catch (const db::Error &error) {
        EXPECT_TRUE(error.text().startsWith(
            QString::fromUtf8("O banco de dados não tem a tabela NO_SUCH_TABLE.")))
            << error.what();
    }
    // A trigger's own exception was written for the user: its message is what they read.
    EXPECT_EQ(db::engineMessage(QStringLiteral("insert into C000032 (CODIGO) values (?)\n"
                                               "exception 1 - KD_FALHA - falha injetada - At "
                                               "trigger 'KD_FALHA_MOVIMENTO' line: 1, col: 70"),
                                QStringLiteral("-836")),
              QString::fromUtf8("O banco de dados recusou a operação: falha injetada"));
    // Our own texts, which are Portuguese already, stay as they are.
    EXPECT_EQ(db::Error(QString::fromUtf8("Banco de dados da loja não encontrado: x")).text(),
              QString::fromUtf8("Banco de dados da loja não encontrado: x"));
}

TEST(DatabaseMessages, EngineTextsReachTheClerkInPortugueseAndTheOriginalTheLogAlone)
{
    const struct
    {
        // A piece of the original text as the engine gives it; userMessage gets it whole.
        const char *engine;
        const char *begins; // empty: the text stays as it is
    } rows[] = {
        {"I/O error during \"lock\" operation for file \"/home/BD/BASE.FDB\"\nDatabase "
         "already opened with engine instance, incompatible with current",
         "O banco de dados já está aberto por outro programa neste computador"},
        {"Unable to complete network request to host \"servidor\".",
         "O servidor do banco de dados não respondeu."},
        {"Your user name and password are not defined. Ask your database administrator",
         "O servidor recusou o usuário ou a senha"},
        {"update conflicts with concurrent update\nconcurrent transaction number is 41",
         "O registro está sendo alterado em outra estação neste momento."},
        {"Favor informar um nome válido!", ""},
    };
    // Static because a message handler is a plain function pointer: the lambda cannot capture, so
    // it can reach the list only this way.
    static QStringList logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &context, const QString &text) {
            // The handler receives the messages of the whole process, so it keeps those of the
            // engine category and ignores the rest.
            if (QLatin1String(context.category) == QLatin1String("kardomir.db.engine"))
                logged << text;
        });
    for (const auto &row : rows) {
        SCOPED_TRACE(row.engine);
        logged.clear();
        const QString engine = QString::fromUtf8(row.engine);
        const QString told = kd::db::userMessage(engine);
        // A text with no expected opening is already meant for the user: it must come back
        // unchanged and leave no log entry.
        if (*row.begins == 0) {
            EXPECT_EQ(told, engine);
            EXPECT_TRUE(logged.isEmpty());
            continue;
        }
        EXPECT_TRUE(told.startsWith(QString::fromUtf8(row.begins))) << told.toStdString();
        EXPECT_FALSE(told.contains(engine)) << told.toStdString();
        // Exactly one entry holding the full original, so the detail hidden from the clerk is
        // still on record and is not logged twice.
        EXPECT_EQ(logged, QStringList{engine});
    }
    // The handler is process-wide and would outlive this test, so the earlier one is put back.
    qInstallMessageHandler(previous);
}

// The description kept for a statement follows the table: a column added or dropped after the
// first read shows in the next one, and a NULL in the last column is still a column.
TEST_F(ConnectionTest, AKeptDescriptionFollowsTheTableWhenItChanges)
{
    db::Connection &c = m_db.connection();
    db::exec(c, "INSERT INTO T (CODIGO, NOME) VALUES ('000001', 'A')");
    const auto names = [&c] {
        // The query is local to the lambda and ends with it, so no select is still open on T when
        // ALTER TABLE runs below.
        QSqlQuery q = db::exec(c, "SELECT * FROM T");
        EXPECT_TRUE(q.next());
        const QSqlRecord record = c.describe(q);
        EXPECT_TRUE(record.value(0).isNull()) << "names and types, never a row's values";
        QStringList out;
        for (int i = 0; i < record.count(); ++i)
            out << record.fieldName(i);
        return out.join(',');
    };
    // The first call fills the kept description and the second one reads it again; both must give
    // the four columns.
    EXPECT_EQ(names(), "CODIGO,NOME,VALOR,DATA");
    EXPECT_EQ(names(), "CODIGO,NOME,VALOR,DATA") << "DATA is NULL on the row";
    db::exec(c, "ALTER TABLE T ADD EXTRA NUMERIC(15,3)");
    EXPECT_EQ(names(), "CODIGO,NOME,VALOR,DATA,EXTRA");
    db::exec(c, "ALTER TABLE T DROP EXTRA");
    db::exec(c, "ALTER TABLE T DROP DATA");
    // Two columns dropped in a row: five become three, and the kept description must not bring
    // DATA or EXTRA back.
    EXPECT_EQ(names(), "CODIGO,NOME,VALOR");
    // No row: the query's own description.
    QSqlQuery none = db::exec(c, "SELECT * FROM T WHERE 1 = 0");
    EXPECT_FALSE(none.next());
    // With no row to read, the description must still list the three remaining columns.
    EXPECT_EQ(c.describe(none).count(), 3);
}
