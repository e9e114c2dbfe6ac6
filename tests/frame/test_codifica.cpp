/*
 * Exercises the handing out of sequential codes from table C000000, where each row keeps the next
 * number of one named counter. The tests seed a row with setCounter, take or give back codes
 * through Codifica, then read the row with counter, so that both the returned text and the number
 * left behind are checked. Codifica is built from connection parameters, not from the test's
 * connection, and the rollback test depends on that separation. The last test starts this same
 * program twice as child processes, which take codes from one server database and pass them back
 * in text files.
 */
#include "frame/codifica.h"
#include "support/missing.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/mariadbtestserver.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

using kd::frame::Codifica;

// Spelt as the catalogue does: a MariaDB server on Linux tells table names apart by case.
void buildCounterTable(kd::db::Connection &connection)
{
    // The primary key allows one row per counter, and sequencia may be null, a case the tables
    // below seed on purpose.
    kd::db::exec(connection, QStringLiteral("create table C000000 (codigo varchar(6) not null "
                                            "primary key, tabela varchar(30), "
                                            "sequencia integer)"));
}

void setCounter(kd::db::Connection &connection, const QString &name, const QVariant &value)
{
    // The loops seed the same counter again for each row, so the old row has to go first; a second
    // insert alone would break the primary key.
    kd::db::exec(connection, QStringLiteral("delete from C000000 where codigo = ?"), {name});
    kd::db::exec(connection,
                 QStringLiteral("insert into C000000 (codigo, tabela, sequencia) "
                                "values (?, 'teste', ?)"),
                 {name, value});
}

// Reads the number that comes next, not the last one handed out: after code 000041 this gives 42.
QVariant counter(kd::db::Connection &connection, const QString &name)
{
    return kd::db::scalar(
        connection, QStringLiteral("select sequencia from C000000 where codigo = ?"), {name});
}

class CodificaTest : public ::testing::Test
{
protected:
    // Must stay declared before m_codes, whose initialiser reads its params(); destruction in
    // reverse order also drops the allocator before the database.
    kd::testing::TestDatabase m_db = kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("codifica"), buildCounterTable);
    Codifica m_codes{m_db.params()};
};

TEST_F(CodificaTest, MissingCounterIsCreatedAndHandsOutOneThenTwo)
{
    EXPECT_EQ(m_codes.codifica(QStringLiteral("000999")), QStringLiteral("000001"));
    // No test code inserted this row, so its text shows that codifica made the counter itself.
    EXPECT_EQ(kd::db::scalar(m_db.connection(),
                             QStringLiteral("select tabela from C000000 where codigo = ?"),
                             {QStringLiteral("000999")})
                  .toString(),
              QStringLiteral("Criado Automaticamente"));
    EXPECT_EQ(counter(m_db.connection(), QStringLiteral("000999")).toInt(), 2);
    EXPECT_EQ(m_codes.codifica(QStringLiteral("000999")), QStringLiteral("000002"));
    EXPECT_EQ(counter(m_db.connection(), QStringLiteral("000999")).toInt(), 3);
}

TEST_F(CodificaTest, HandsOutTheStoredNumberAndLeavesTheNext)
{
    struct Row
    {
        QVariant stored;
        QString code;
        int left;
    };
    // A stored 0, -7 or null counts as 1, so the code is 000001 and 2 is left. Six digits is a
    // minimum, not a limit: 1234567 comes back whole and leaves 1234568.
    const Row rows[] = {
        {41, QStringLiteral("000041"), 42},
        {0, QStringLiteral("000001"), 2},
        {-7, QStringLiteral("000001"), 2},
        {QVariant(QMetaType::fromType<int>()), QStringLiteral("000001"), 2},
        {1234567, QStringLiteral("1234567"), 1234568},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stored.toString().toStdString());
        setCounter(m_db.connection(), QStringLiteral("000007"), row.stored);
        EXPECT_EQ(m_codes.codifica(QStringLiteral("000007")), row.code);
        EXPECT_EQ(counter(m_db.connection(), QStringLiteral("000007")).toInt(), row.left);
    }
}

TEST_F(CodificaTest, SeveralCodesInARowTakenAtOnce)
{
    struct Row
    {
        QVariant stored;
        int count;
        QStringList codes;
        int left;
    };
    // The counter moves by the whole count in one call: 41 with a count of 3 gives 41, 42 and 43
    // and leaves 41 + 3 = 44. The last row crosses from six digits to seven in the middle of a
    // run: 999999, then 1000000, leaving 1000001.
    const Row rows[] = {
        {41, 3, {"000041", "000042", "000043"}, 44},
        {0, 2, {"000001", "000002"}, 3},
        {QVariant(QMetaType::fromType<int>()), 1, {"000001"}, 2},
        {999999, 2, {"999999", "1000000"}, 1000001},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stored.toString().toStdString());
        setCounter(m_db.connection(), QStringLiteral("000062"), row.stored);
        EXPECT_EQ(m_codes.codificaVarios(QStringLiteral("000062"), row.count), row.codes);
        EXPECT_EQ(counter(m_db.connection(), QStringLiteral("000062")).toInt(), row.left);
    }
    // A missing counter is created past the codes handed out; none asked, none taken.
    EXPECT_EQ(m_codes.codificaVarios(QStringLiteral("000998"), 3),
              (QStringList{"000001", "000002", "000003"}));
    EXPECT_EQ(counter(m_db.connection(), QStringLiteral("000998")).toInt(), 4);
    // A count of zero gives an empty list and must leave the 4 from the call above as it was.
    EXPECT_TRUE(m_codes.codificaVarios(QStringLiteral("000998"), 0).isEmpty());
    EXPECT_EQ(counter(m_db.connection(), QStringLiteral("000998")).toInt(), 4);
}

// Codes are taken outside the caller's transaction: a rollback leaves a gap in the numbering, but
// a code once seen can't be handed to someone else.
TEST_F(CodificaTest, CodeStaysTakenWhenTheMainUnitOfWorkRollsBack)
{
    setCounter(m_db.connection(), QStringLiteral("000025"), 10);
    {
        // The insert below leaves an uncommitted change in C000000 itself, so the code is taken
        // while the main connection has work pending on the same table.
        kd::db::Transaction unitOfWork(m_db.connection());
        kd::db::exec(m_db.connection(),
                     QStringLiteral("insert into C000000 (codigo, tabela, sequencia) "
                                    "values ('XYZ', 'outro', 1)"));
        EXPECT_EQ(m_codes.codifica(QStringLiteral("000025")), QStringLiteral("000010"));
        // A second workstation sees the counter moved before the first one commits.
        auto other = m_db.connect(QStringLiteral("other"));
        EXPECT_EQ(counter(*other, QStringLiteral("000025")).toInt(), 11);
        unitOfWork.rollback();
    }
    // Had codifica worked inside unitOfWork, the rollback would have put 10 back here and 000010
    // would be given out twice.
    EXPECT_EQ(counter(m_db.connection(), QStringLiteral("000025")).toInt(), 11);
}

// A code can be given back only when the stored number is exactly the code plus one, meaning that
// nobody has taken another since.
TEST_F(CodificaTest, GiveBackOnlyWhileTheCounterStandsRightAfterTheCode)
{
    setCounter(m_db.connection(), QStringLiteral("000007"), 41);
    const QString taken = m_codes.codifica(QStringLiteral("000007"));
    ASSERT_EQ(taken, QStringLiteral("000041"));
    // The counter stands at 42, which is 41 + 1, so it steps back to 41 and the same code can be
    // taken again.
    EXPECT_TRUE(m_codes.devolve(QStringLiteral("000007"), taken));
    EXPECT_EQ(counter(m_db.connection(), QStringLiteral("000007")).toInt(), 41);

    // Another workstation moves on before the give-back: the counter is left alone.
    Codifica otherWorkstation(m_db.params());
    // This is 000041 once more, after the give-back. The other workstation then takes 000042 and
    // leaves 43; stepping back to 41 now would hand out 000042 a second time, so devolve must
    // refuse.
    const QString mine = m_codes.codifica(QStringLiteral("000007"));
    EXPECT_EQ(otherWorkstation.codifica(QStringLiteral("000007")), QStringLiteral("000042"));
    EXPECT_FALSE(m_codes.devolve(QStringLiteral("000007"), mine));
    EXPECT_EQ(counter(m_db.connection(), QStringLiteral("000007")).toInt(), 43);

    // Nothing to give back to: a counter that does not exist, a code that is no number.
    EXPECT_FALSE(m_codes.devolve(QStringLiteral("NOPE"), QStringLiteral("000001")));
    EXPECT_FALSE(m_codes.devolve(QStringLiteral("000007"), QStringLiteral("abc")));
    EXPECT_EQ(counter(m_db.connection(), QStringLiteral("000007")).toInt(), 43);
}

TEST(CodificaMariaDb, SameCodesAndGiveBackWhenTheMainDatabaseIsMySql)
{
    QString reason;
    auto server = kd::testing::MariaDbTestServer::start(&reason);
    if (!server)
        KARDOMIR_MISSING(reason);
    const kd::db::ConnectionParams params = server->createDatabase();
    // A connection of its own for seeding and reading, apart from the two allocators, so the
    // values read here are those they have committed.
    kd::db::Connection setup(QStringLiteral("setup"), params);
    setup.open();
    buildCounterTable(setup);
    setCounter(setup, QStringLiteral("000007"), 0);

    Codifica codes(params);
    Codifica otherWorkstation(params);
    EXPECT_EQ(codes.codifica(QStringLiteral("000999")), QStringLiteral("000001"));
    // The second allocator goes on from the counter the first one created, so the number lives in
    // the table and not in either object.
    EXPECT_EQ(otherWorkstation.codifica(QStringLiteral("000999")), QStringLiteral("000002"));
    EXPECT_EQ(codes.codifica(QStringLiteral("000007")), QStringLiteral("000001"));
    EXPECT_EQ(counter(setup, QStringLiteral("000007")).toInt(), 2);
    EXPECT_TRUE(codes.devolve(QStringLiteral("000007"), QStringLiteral("000001")));
    // Two codes were taken from 000999, leaving 3. Code 1 is no longer the last one, since 1 + 1
    // is not 3, so it is refused and the counter stays.
    EXPECT_FALSE(codes.devolve(QStringLiteral("000999"), QStringLiteral("000001")));
    EXPECT_EQ(counter(setup, QStringLiteral("000007")).toInt(), 1);
    EXPECT_EQ(counter(setup, QStringLiteral("000999")).toInt(), 3);
}

// --- Two workstations, two processes, one Firebird server database ---------------------

const char kWorkerFlag[] = "KD_CODIFICA_WORKER";
// Shared by the child and the parent test: two children times 1000 gives the 2000 codes, and the
// final counter of 2001, checked at the end.
const int kCodesPerWorkstation = 1000;

// Run only as a child of the test below: takes codes and writes them to a file.
TEST(CodificaWorkstation, TakeCodesForTheParentProcess)
{
    // In an ordinary run of the whole program the flag is absent and the test is skipped; the
    // connection details below exist only in the environment the parent prepares.
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QLatin1String(kWorkerFlag)))
        GTEST_SKIP() << "runs only as a workstation process of the concurrency test";
    kd::db::ConnectionParams params;
    params.host = env.value(QStringLiteral("KD_WORKER_HOST"));
    params.database = env.value(QStringLiteral("KD_WORKER_DATABASE"));
    params.user = env.value(QStringLiteral("KD_WORKER_USER"));
    params.password = env.value(QStringLiteral("KD_WORKER_PASSWORD"));
    params.port = env.value(QStringLiteral("KD_WORKER_PORT")).toInt();
    Codifica codes(params);
    QFile out(env.value(QStringLiteral("KD_WORKER_OUTPUT")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream stream(&out);
    // One code per call rather than one block from codificaVarios, which gives the two processes a
    // thousand chances each to collide. One code per line is the format the parent reads.
    for (int i = 0; i < kCodesPerWorkstation; ++i)
        stream << codes.codifica(QStringLiteral("000048")) << '\n';
}

TEST(CodificaWorkstation, TwoWorkstationsAtOnceGetDistinctCodesAndNoneIsLost)
{
    QString reason;
    auto server = kd::testing::ServerTestDatabase::create(&reason, QStringLiteral("codifica"),
                                                          buildCounterTable);
    // Without a server this test fails and shows the reason; it does not skip.
    ASSERT_TRUE(server) << reason.toStdString();

    const QString folder = kd::testing::scratchFolder();
    QList<QProcess *> workers;
    QStringList outputs;
    for (int i = 0; i < 2; ++i) {
        // The process id keeps two runs that share the scratch folder apart, and the index keeps
        // the two children apart.
        const QString output = QStringLiteral("%1/codifica-%2-%3.txt")
                                   .arg(folder)
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(i);
        // A leftover file would otherwise be counted as fresh output if a child never got as far
        // as opening its own.
        QFile::remove(output);
        outputs << output;
        // Starts from the parent's environment so the child still finds its libraries, then adds
        // the flag without which it would skip itself.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kWorkerFlag), QStringLiteral("1"));
        env.insert(QStringLiteral("KD_WORKER_HOST"), server->params().host);
        env.insert(QStringLiteral("KD_WORKER_DATABASE"), server->params().database);
        env.insert(QStringLiteral("KD_WORKER_USER"), server->params().user);
        env.insert(QStringLiteral("KD_WORKER_PASSWORD"), server->params().password);
        env.insert(QStringLiteral("KD_WORKER_PORT"), QString::number(server->params().port));
        env.insert(QStringLiteral("KD_WORKER_OUTPUT"), output);
        auto *worker = new QProcess;
        worker->setProcessEnvironment(env);
        // Puts error output into the same stream, so the readAll() in the failure message below
        // shows everything the child printed.
        worker->setProcessChannelMode(QProcess::MergedChannels);
        workers << worker;
    }
    // Both start before either takes a code.
    for (QProcess *worker : workers)
        worker->start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=CodificaWorkstation."
                                      "TakeCodesForTheParentProcess")});
    for (QProcess *worker : workers) {
        // Ten minutes for each child, given in milliseconds.
        ASSERT_TRUE(worker->waitForFinished(600000));
        EXPECT_EQ(worker->exitCode(), 0) << worker->readAll().toStdString();
    }
    // Only once both have ended: destroying a QProcess that is still running kills its process.
    qDeleteAll(workers);

    QSet<QString> codes;
    int total = 0;
    for (const QString &output : outputs) {
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // Each code ends in a newline, so the split leaves an empty last piece; skipping it makes
        // the count exactly the number of codes.
        const QStringList lines
            = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), kCodesPerWorkstation);
        total += lines.size();
        for (const QString &line : lines) {
            // Text that is no number gives 0 here and so fails the range check as well.
            const int number = line.toInt();
            EXPECT_TRUE(number >= 1 && number <= 2 * kCodesPerWorkstation) << line.toStdString();
            codes.insert(line);
        }
        file.remove();
    }
    // total counts lines and codes holds distinct values; a code given to both children would
    // leave the set smaller than the total.
    EXPECT_EQ(total, 2 * kCodesPerWorkstation);
    EXPECT_EQ(codes.size(), 2 * kCodesPerWorkstation);
    // None lost: 2,000 distinct codes within 000001 .. 002000 are all of them.
    EXPECT_EQ(counter(server->connection(), QStringLiteral("000048")).toInt(),
              2 * kCodesPerWorkstation + 1);
}

} // namespace
