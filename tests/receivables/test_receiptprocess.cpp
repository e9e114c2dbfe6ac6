// A workstation that dies in the middle of a receipt, killed or with its attachment cut as a
// server restart would, leaves nothing behind, and the receipt done again is written once. The
// dying workstation is this test program run again in a child process.
#include "receivables/receiptdesk.h"

#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "support/engine.h"
#include "support/rows.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using kd::receivables::ReceiptDesk;

namespace {

// One fixed day dates the registers, the instalments' due date and the receipt, so the result does
// not depend on the clock.
const QDate kPausedDay(2026, 3, 10);
// The parent hands this to --gtest_filter, so it has to match the suite and test name of the TEST
// below letter for letter; otherwise the child would run nothing and never print PAUSED.
const char *const kChildTest = "ReceiptProcess.ChildReceivesAndPausesAfterTheSafeRow";

// One receipt of 100.00 into the safe from register 000001; `pause` runs after the safe row.
void receive(const kd::db::ConnectionParams &params, const QString &code,
             const ReceiptDesk::StepHook &pause = {})
{
    // Each call connects anew, so the retry shares no connection with the workstation that died.
    // The connection is declared first and so is destroyed last, after the dataset and the desk
    // that use it.
    kd::db::Connection connection(QStringLiteral("receiver"), params);
    connection.open();
    kd::frame::Codifica codes(params);
    kd::db::Dataset registers(connection);
    registers.setSql(QStringLiteral("select * from c000045 order by codigo"));
    registers.open();
    // The desk is handed the dataset itself, so the row it stands on is what picks the register.
    registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
    kd::receivables::ReceiptLine line;
    // For 000801/01 the key is that code, customer 000007 and sale 000801: the first six
    // characters are the CODVENDA the parent test stored.
    line.key = {code, QStringLiteral("000007"), code.left(6)};
    line.documento = code;
    // Both amounts are the instalment's whole 100, so the receipt settles it, which the retry
    // later checks as SITUACAO 2.
    line.valorAtual = line.restante = 100;
    kd::receivables::ReceiptRequest request;
    request.lines = {line};
    request.date = kPausedDay;
    ReceiptDesk desk(connection, registers,
                     [&codes](const QString &counter) { return codes.codifica(counter); });
    if (pause)
        desk.setStepHook([&](const char *step) {
            // QByteArray compares the text; comparing the two char pointers would compare
            // addresses. Other steps pass without a pause.
            if (QByteArray(step) == "money")
                pause(step);
        });
    desk.receive(request);
}

} // namespace

// Run only as the child of the test below, which names the database in the environment.
TEST(ReceiptProcess, ChildReceivesAndPausesAfterTheSafeRow)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // In an ordinary run of the whole suite the variable is absent and the test is skipped. Its
    // value does double duty: it is also the code of the instalment to receive.
    if (!env.contains(QStringLiteral("KARDOMIR_RECEIPT_CHILD")))
        GTEST_SKIP() << "the child of the process test";
    kd::db::ConnectionParams params;
    params.protocol = env.value(QStringLiteral("KARDOMIR_RECEIPT_PROTOCOL"));
    params.host = env.value(QStringLiteral("KARDOMIR_RECEIPT_HOST"));
    params.port = env.value(QStringLiteral("KARDOMIR_RECEIPT_PORT")).toInt();
    params.database = env.value(QStringLiteral("KARDOMIR_RECEIPT_DATABASE"));
    params.user = env.value(QStringLiteral("KARDOMIR_RECEIPT_USER"));
    params.password = env.value(QStringLiteral("KARDOMIR_RECEIPT_PASSWORD"));
    receive(params, env.value(QStringLiteral("KARDOMIR_RECEIPT_CHILD")), [&](const char *) {
        std::printf("PAUSED\n");
        // Standard output is a pipe here, not a terminal, so the line would stay in the buffer
        // during the sleep and the parent would wait in vain for it.
        std::fflush(stdout);
        // Held here, inside the unit of work, until the parent kills or cuts us.
        QThread::sleep(120);
    });
}

TEST(ReceiptProcess, AKilledOrCutWorkstationLeavesNothingAndTheRetryReceivesOnce)
{
    KARDOMIR_NEEDS_FIREBIRD("the workstation is watched through MON$ATTACHMENTS");
    QString reason;
    auto server = kd::testing::ServerTestDatabase::create(
        &reason, QStringLiteral("catalogue"), [](kd::db::Connection &c) {
            kd::schema::updateSchema(c, {}, kd::schema::ReferenceLists::Left);
        });
    ASSERT_TRUE(server) << reason.toStdString();
    kd::db::Connection &db = server->connection();
    // 000001 is the register that receive() locates. MATCHING (CODIGO) updates a register that
    // already exists instead of adding a second one.
    for (const char *code : {"000001", "000099"})
        kd::db::exec(db,
                     QStringLiteral("UPDATE OR INSERT INTO C000045 (CODIGO, DATA, SITUACAO) "
                                    "VALUES (?, ?, 1) MATCHING (CODIGO)"),
                     {QString::fromLatin1(code), kPausedDay.startOfDay()});
    // One instalment for each way of dying: the first round ends with its own received, so the
    // second needs one that is still open.
    const QStringList codes{QStringLiteral("000801/01"), QStringLiteral("000802/01")};
    for (const QString &code : codes)
        kd::testing::instalment(code, QStringLiteral("000007"), 100)
            .set(QStringLiteral("CODVENDA"), code.left(6))
            .set(QStringLiteral("DATA_EMISSAO"), kPausedDay.addDays(-30).startOfDay())
            .due(kPausedDay)
            .insert(db);
    // The child, the readers and the retry each use a connection of their own and see these rows
    // only once they are committed.
    if (db.inTransaction())
        db.commit();
    const kd::db::ConnectionParams &params = server->params();

    enum class Death { Killed, AttachmentCut };
    for (Death death : {Death::Killed, Death::AttachmentCut}) {
        const QString code = codes.at(death == Death::Killed ? 0 : 1);
        SCOPED_TRACE(code.toStdString());
        auto reader = server->connect(QStringLiteral("reader-") + code.left(6));
        // Attachments before the child's, so that its own is the new one.
        const QVariantList before = [&] {
            QVariantList ids;
            QSqlQuery q = kd::db::exec(*reader, QStringLiteral("SELECT MON$ATTACHMENT_ID FROM "
                                                               "MON$ATTACHMENTS"));
            while (q.next())
                ids << q.value(0);
            return ids;
        }();
        // Firebird freezes what the monitoring tables show for the length of a transaction.
        // Without this commit the second listing below would repeat the first and miss the child's
        // attachments.
        if (reader->inTransaction())
            reader->commit();

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KARDOMIR_RECEIPT_CHILD"), code);
        env.insert(QStringLiteral("KARDOMIR_RECEIPT_PROTOCOL"), params.protocol);
        env.insert(QStringLiteral("KARDOMIR_RECEIPT_HOST"), params.host);
        env.insert(QStringLiteral("KARDOMIR_RECEIPT_PORT"), QString::number(params.port));
        env.insert(QStringLiteral("KARDOMIR_RECEIPT_DATABASE"), params.database);
        env.insert(QStringLiteral("KARDOMIR_RECEIPT_USER"), params.user);
        env.insert(QStringLiteral("KARDOMIR_RECEIPT_PASSWORD"), params.password);
        child.setProcessEnvironment(env);
        // The same executable is started with the filter narrowed to the child test, and the
        // environment set above keeps that test from skipping.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1").arg(QString::fromLatin1(kChildTest))});
        ASSERT_TRUE(child.waitForStarted(30000));
        QByteArray said;
        // Two minutes for the whole wait, in reads of at most a second. The loop also ends when
        // the child exits early, and it gathers the output because the word may arrive in pieces.
        const QDeadlineTimer deadline(120000);
        while (!said.contains("PAUSED") && !deadline.hasExpired()
               && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            said += child.readAllStandardOutput();
        }
        // If this fails, the function returns and the QProcess destructor kills a child that is
        // still running.
        ASSERT_TRUE(said.contains("PAUSED"))
            << said.toStdString() << child.readAllStandardError().toStdString();

        // Inside its unit of work the safe row is written but not committed.
        EXPECT_EQ(kd::db::scalar(*reader,
                                 QStringLiteral("SELECT COUNT(*) FROM C000138 WHERE "
                                                "CODOPERACAO = ?"),
                                 {code})
                      .toInt(),
                  0);
        if (death == Death::Killed) {
            child.kill(); // SIGKILL: no rollback from the client side
        } else {
            // Every attachment that was not there before the child belongs to it.
            QSqlQuery q = kd::db::exec(*reader, QStringLiteral("SELECT MON$ATTACHMENT_ID FROM "
                                                               "MON$ATTACHMENTS WHERE "
                                                               "MON$ATTACHMENT_ID <> "
                                                               "CURRENT_CONNECTION"));
            // The child may hold more than one attachment, and nothing here tells which one
            // carries the unit of work, so all of the new ones are cut. The query leaves out the
            // reader's own.
            QVariantList theirs;
            while (q.next())
                if (!before.contains(q.value(0)))
                    theirs << q.value(0);
            // With nothing to cut, the round would go on without the death it is meant to test.
            ASSERT_FALSE(theirs.isEmpty());
            for (const QVariant &id : std::as_const(theirs))
                kd::db::exec(*reader,
                             QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE "
                                            "MON$ATTACHMENT_ID = ?"),
                             {id});
            if (reader->inTransaction())
                reader->commit();
            // The child lives on, paused: only the server's cut has undone its unit of work,
            // so the retry below finds the instalment free.
        }
        // Only the killed child is about to end. The cut one still sleeps, and waiting for it
        // would just use up the 30 seconds.
        if (death == Death::Killed)
            child.waitForFinished(30000);

        // A connection opened after the death reads what the server kept, with no transaction left
        // from before it.
        auto after = server->connect(QStringLiteral("after-") + code.left(6));
        const auto count = [&](const QString &sql) {
            return kd::db::scalar(*after, sql, {code}).toInt();
        };
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM C000138 WHERE CODOPERACAO = ?")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM C000050 WHERE CODCONTA = ?")), 0);
        // The instalment has to be as it was inserted, open and with its full 100, or the retry
        // would not start from the same state.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM C000049 WHERE CODIGO = ? AND "
                                       "SITUACAO = 1 AND VALOR_ATUAL = 100")),
                  1);
        // Ends the reading transaction before the retry writes to the same tables.
        if (after->inTransaction())
            after->commit();

        // The receipt done again is written once.
        receive(params, code);
        auto last = server->connect(QStringLiteral("last-") + code.left(6));
        const auto counted = [&](const QString &sql) {
            return kd::db::scalar(*last, sql, {code}).toInt();
        };
        EXPECT_EQ(counted(QStringLiteral("SELECT COUNT(*) FROM C000138 WHERE CODOPERACAO = ?")),
                  1);
        EXPECT_EQ(counted(QStringLiteral("SELECT COUNT(*) FROM C000050 WHERE CODCONTA = ?")), 1);
        // The receipt moves the instalment from SITUACAO 1 to 2; together with the single rows
        // counted above, this shows it took effect once.
        EXPECT_EQ(counted(QStringLiteral("SELECT COUNT(*) FROM C000049 WHERE CODIGO = ? AND "
                                         "SITUACAO = 2")),
                  1);
        // True after a cut, when the child is still in its sleep; it is ended here so that it does
        // not run on into later tests.
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(30000);
        }
    }
}
