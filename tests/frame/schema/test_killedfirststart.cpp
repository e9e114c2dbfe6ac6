// A first start killed (SIGKILL) on a new embedded database, at moments from the bare file to
// the seed rows: the next start sees the update unfinished, completes it, and ends with the
// same database as a start that was never killed.
#include "frame/schema/catalogue.h"
#include "frame/schema/freshdatabase.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kd::testing::TestDatabase;

// What the child said last: "step" where it waits to be killed, "done" at its end.
QString firstStart(const QString &path, const QString &stopAt, bool kill)
{
    QProcess start;
    start.setProcessChannelMode(QProcess::SeparateChannels);
    start.start(QStringLiteral(FIRST_START_WORKSTATION), {});
    if (!start.waitForStarted())
        return QStringLiteral("not started");
    start.write((path + QLatin1Char('\n') + stopAt + QLatin1Char('\n')).toUtf8());
    start.waitForBytesWritten();
    while (!start.canReadLine()) {
        if (!start.waitForReadyRead(-1))
            return QString::fromUtf8(start.readAllStandardError());
    }
    const QString said = QString::fromUtf8(start.readLine().trimmed());
    if (kill)
        start.kill(); // no cleanup of any kind
    start.waitForFinished(-1);
    return said;
}

// What a start relies on: one row per seed, the code lists, the counters they took.
QString contents(kd::db::Connection &db)
{
    QStringList counts;
    for (const char *sql :
         {"select count(*) from c000001", "select count(*) from c999999",
          "select count(*) from c000045 where codigo = '000099'", "select count(*) from c000035",
          "select count(*) from c000143", "select count(*) from c000083",
          "select count(*) from csosn", "select count(*) from c000030",
          "select count(*) from c000014", "select sequencia from c000000 where codigo = '000014'"})
        counts << kd::db::scalar(db, QString::fromLatin1(sql)).toString();
    return counts.join(QLatin1Char(' '));
}

TEST(KilledFirstStart, TheNextStartCompletesTheDatabase)
{
    QTemporaryDir folder(QDir(kd::testing::scratchFolder()).filePath(QStringLiteral("fs-XXXXXX")));
    ASSERT_TRUE(folder.isValid());

    const QString reference = folder.filePath(QStringLiteral("never-killed.fdb"));
    ASSERT_EQ(firstStart(reference, QStringLiteral("none"), false), QStringLiteral("done"));
    QString expected;
    {
        kd::db::Connection db(QStringLiteral("reference"),
                              TestDatabase::embeddedParams(reference));
        db.open();
        EXPECT_FALSE(kd::schema::schemaIncomplete(db));
        expected = contents(db);
    }

    struct Moment
    {
        const char *stopAt;
        const char *what;
    };
    const Moment moments[] = {
        {"file", "the file made, no table"},
        {"CREATE TABLE:47", "in the middle of the tables"},
        // Left pages of a table half committed under the next relation number.
        {"~CREATE TABLE:47", "while the engine commits a table"},
        {"INSERT INTO:2", "in the middle of the code lists"},
        {"INSERT INTO:6", "in the middle of the seed rows"},
    };
    int n = 0;
    for (const Moment &moment : moments) {
        SCOPED_TRACE(moment.what);
        const QString path = folder.filePath(QStringLiteral("killed-%1.fdb").arg(++n));
        ASSERT_EQ(firstStart(path, QString::fromLatin1(moment.stopAt), true),
                  QStringLiteral("step"));

        kd::db::Connection db(QStringLiteral("next-start"), TestDatabase::embeddedParams(path));
        db.open();
        EXPECT_TRUE(kd::schema::schemaIncomplete(db));
        EXPECT_NO_THROW(kd::schema::updateSchema(db, folder.filePath(QStringLiteral("none"))));
        EXPECT_FALSE(kd::schema::schemaIncomplete(db));
        EXPECT_EQ(contents(db), expected);
        EXPECT_EQ(kd::schema::updateSchema(db, folder.filePath(QStringLiteral("none"))),
                  QStringList());
    }
}

// The program's own first start builds under a side name: killed anywhere, it leaves no
// database under the file's name, and the next start builds a whole one that writes
// synchronously, as a shop's data must.
TEST(KilledFirstStart, AFreshBuildKilledLeavesNoDatabaseAndTheNextStartBuildsAWholeOne)
{
    QTemporaryDir folder(QDir(kd::testing::scratchFolder()).filePath(QStringLiteral("fs-XXXXXX")));
    ASSERT_TRUE(folder.isValid());
    const QString none = folder.filePath(QStringLiteral("none"));
    int n = 0;
    for (const char *stopAt :
         {"fresh CREATE TABLE:47", "fresh ~CREATE TABLE:47", "fresh INSERT INTO:6"}) {
        SCOPED_TRACE(stopAt);
        const QString path = folder.filePath(QStringLiteral("fresh-%1.fdb").arg(++n));
        ASSERT_EQ(firstStart(path, QString::fromLatin1(stopAt), true), QStringLiteral("step"));
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(QFileInfo::exists(kd::schema::freshDatabaseBuildPath(path)));

        const kd::db::ConnectionParams params = TestDatabase::embeddedParams(path);
        ASSERT_NO_THROW(kd::schema::buildFreshDatabase(params, none));
        EXPECT_FALSE(QFileInfo::exists(kd::schema::freshDatabaseBuildPath(path)));
        kd::db::Connection db(QStringLiteral("next-start"), params);
        db.open();
        EXPECT_FALSE(kd::schema::schemaIncomplete(db));
        EXPECT_EQ(kd::db::scalar(db, QStringLiteral("select mon$forced_writes from mon$database"))
                      .toInt(),
                  1);
        EXPECT_EQ(kd::db::scalar(db, QStringLiteral("select count(*) from c999999")).toInt(), 1);
        EXPECT_EQ(kd::schema::updateSchema(db, none), QStringList());
    }
}

} // namespace
