/*
 * Tests that a transfer session is all or nothing, and how it behaves beside other connections.
 * The first part runs this test program again as a child, stops it in the middle of a transfer and
 * looks at what is left in the database file. The rest needs a Firebird server: one test attaches
 * a second program to keep the window from opening, and the LegacyServerTest ones run the wipe,
 * the removal of sales and the final commit. Results are read over a connection other than the
 * session's, so only committed changes count.
 */
#include "exchange/legacy/legacysession.h"
#include "support/missing.h"

#include "exchange/legacy/tfrmtransf_dados.h"
#include "exchange/legacy/transfertables.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/query.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/error/error.h"
#include "platform/paradox/fixturetable.h"
#include "platform/paradox/legacysource.h"
#include "support/testdatabase.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace kd::testing {
namespace {

// Carries the database, the table folder and the marker path to the child, joined by "|", so none
// of the three may contain that character.
const char *kChildVariable = "KARDOMIR_LEGACY_CHILD";

void buildCatalogue(db::Connection &c)
{
    schema::updateSchema(c, {}, schema::ReferenceLists::Left);
}

// With a count of 200 the names run from "Marca 1" to "Marca 200". That prefix is what the parent
// searches for after the kill, so the two must change together.
void writeBrands(const QString &folder, int count)
{
    FixtureTable t(folder + QStringLiteral("/qv0046.db"),
                   {alpha("CODIGO", 6), alpha("MARCA", 30)});
    for (int i = 1; i <= count; ++i)
        t.add({QString::number(i), QStringLiteral("Marca %1").arg(i)});
}

// Runs in a child process only: a transfer that stops for good after some rows, telling the
// parent through a marker file, so the parent can kill it in the middle.
TEST(LegacyChild, DISABLED_TransfersUntilKilled)
{
    const QStringList args = QString::fromLocal8Bit(qgetenv(kChildVariable)).split(u'|');
    // Without the variable the split gives one empty string, so a run not started by the parent
    // fails here instead of touching a database.
    ASSERT_EQ(args.size(), 3);
    exchange::legacy::LegacySession session(TestDatabase::embeddedParams(args[0]));
    session.start();
    const paradox::LegacySource source(args[1]);
    session.transfer(*exchange::legacy::findTransfer(QStringLiteral("Marcas")), source,
                     [&](int row, int) {
                         // At row 50 of the 200 the rows already copied are still uncommitted,
                         // which is the state the parent wants to interrupt.
                         if (row == 50) {
                             QFile marker(args[2]);
                             marker.open(QIODevice::WriteOnly);
                             marker.close();
                             // The callback never returns, so the session can neither commit nor
                             // roll back by itself before the kill.
                             for (;;)
                                 QThread::sleep(1);
                         }
                     });
}

// Killing the process leaves no chance for destructors or a rollback call to run, so the empty
// result has to come from the database itself.
TEST(LegacySessionProcess, AKilledSessionLeavesNothing)
{
    QTemporaryDir dir(scratchFolder() + QStringLiteral("/legacy-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString database = dir.filePath(QStringLiteral("BASE.fdb"));
    TestDatabase::copyTemplate(QStringLiteral("catalogue"), buildCatalogue, database);
    writeBrands(dir.path(), 200);
    const QString marker = dir.filePath(QStringLiteral("marker"));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable),
               database + QLatin1Char('|') + dir.path() + QLatin1Char('|') + marker);
    child.setProcessEnvironment(env);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    // Both arguments are needed: the filter picks the one child test, and its DISABLED_ prefix
    // would still skip it without the first flag.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=LegacyChild.DISABLED_TransfersUntilKilled")});
    ASSERT_TRUE(child.waitForStarted());
    QDeadlineTimer deadline(60000);
    // Ends on the marker, after 60 seconds, or as soon as the child exits, so a child that fails
    // early doesn't cost the full wait.
    while (!QFile::exists(marker) && !deadline.hasExpired() && child.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(marker)) << "the child never reached the middle of the transfer";
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    // CrashExit confirms that the signal ended the child. A normal exit would mean the transfer
    // was not cut short.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Opened only after the child is gone. The count is limited to the names made by writeBrands,
    // so other brands in the template can't disturb it.
    db::Connection after(QStringLiteral("after"), TestDatabase::embeddedParams(database));
    after.open();
    EXPECT_EQ(db::scalar(after, QStringLiteral("select count(*) from c000019 where NOME like"
                                               " 'Marca %'"))
                  .toInt(),
              0);
}

TEST(LegacySessionServer, AnotherWorkstationAttachedKeepsTheWindowClosed)
{
    QString reason;
    auto server = ServerTestDatabase::create(&reason);
    if (!server)
        KARDOMIR_MISSING(reason);
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        KARDOMIR_MISSING("isql-fb is not installed");
    const db::ConnectionParams params = server->params();

    // This program's own connections are no other workstation.
    {
        // Here the server fixture and the session are both attached from this process, and start()
        // must accept that.
        exchange::legacy::LegacySession alone(params);
        EXPECT_NO_THROW(alone.start());
        alone.finish(false);
    }

    // A separate program is needed because it attaches under a process id of its own, unlike a
    // second connection made here.
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Firebird's tools take the log-in from these two variables, which keeps the password off the
    // command line.
    env.insert(QStringLiteral("ISC_USER"), params.user);
    env.insert(QStringLiteral("ISC_PASSWORD"), params.password);
    other.setProcessEnvironment(env);
    other.start(isql, {params.firebirdTarget()});
    ASSERT_TRUE(other.waitForStarted());
    db::Connection watcher(QStringLiteral("watcher"), params);
    watcher.open();
    QDeadlineTimer deadline(20000);
    // waitForStarted() only says that the process runs, not that it has logged in. The loop waits
    // up to 20 seconds for its process id among the server's attachments; opening the window
    // earlier could find no other workstation.
    while (db::scalar(watcher,
                      QStringLiteral("select count(*) from MON$ATTACHMENTS where"
                                     " MON$REMOTE_PID = ?"),
                      {other.processId()})
                   .toInt()
               == 0
           && !deadline.hasExpired())
        QThread::msleep(50);
    watcher.close();

    dialogs::ScopedDialogScript script;
    script.answer(dialogs::Button::Ok);
    exchange::legacy::LegacyServices services;
    services.settings.target = params;
    std::unique_ptr<exchange::legacy::Tfrmtransf_dados> window(
        exchange::legacy::Tfrmtransf_dados::create(services));
    EXPECT_EQ(window, nullptr);
    ASSERT_FALSE(script.calls().isEmpty());
    EXPECT_TRUE(script.calls().last().text.contains(QStringLiteral("outras estações")));
    EXPECT_FALSE(script.calls().last().text.contains(params.password));

    // Closing the input lets isql end by itself, and kill() covers the case where it doesn't.
    // Waiting then collects the process before its QProcess is destroyed.
    other.closeWriteChannel();
    other.kill();
    other.waitForFinished(5000);
}

// The window on the tests' server, where the shop database usually is.
class LegacyServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        m_server = ServerTestDatabase::create(&reason, QStringLiteral("catalogue"),
                                              buildCatalogue);
        if (!m_server)
            KARDOMIR_MISSING(reason);
        m_services.settings.target = m_server->params();
        m_services.mainConnection = m_server->params();
        m_services.autentica = [](const QString &, int) { return true; };
        // Turns a problem reported by the dialog script into a failure of the running test.
        m_script.setFailureHandler(
            [](const QString &problem) { ADD_FAILURE() << problem.toStdString(); });
        // The one sale the tests count: sales() is 1 until a removal is committed.
        db::exec(m_server->connection(),
                 QStringLiteral("insert into c000048 (CODIGO, DATA, HORA) values ('000001',"
                                " '2024-01-05', '2024-01-05 10:00:00')"));
        m_window.reset(exchange::legacy::Tfrmtransf_dados::create(m_services));
        ASSERT_NE(m_window, nullptr);
    }

    void click(const char *name)
    {
        m_window->findChild<QPushButton *>(QString::fromLatin1(name))->click();
    }

    // Reads through the server fixture's connection, so a removal still pending in the window's
    // session is not seen.
    int sales()
    {
        return db::scalar(m_server->connection(), QStringLiteral("select count(*) from c000048"))
            .toInt();
    }

    std::unique_ptr<ServerTestDatabase> m_server;
    exchange::legacy::LegacyServices m_services;
    dialogs::ScopedDialogScript m_script;
    // Declared last so that it is destroyed first, while the script, the services and the server
    // still exist.
    std::unique_ptr<exchange::legacy::Tfrmtransf_dados> m_window;
};

// Answering No to the backup question must stop the wipe. Just two dialogs appear, and the sale is
// still there even though the window is then closed with Yes.
TEST_F(LegacyServerTest, OnAServerTheWipeAsksForTheServersBackupFirst)
{
    m_script.answer(dialogs::Button::Yes); // clean the database?
    m_script.answer(dialogs::Button::No);  // backed up on the server?
    click("bzerar_banco");
    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("servidor")));
    EXPECT_EQ(m_script.calls().last().defaultButton, dialogs::Button::No);
    m_script.answer(dialogs::Button::Yes);
    click("bfechar");
    EXPECT_EQ(sales(), 1);
}

// "Zerar Banco de Dados" closes the workstation's main connection before it empties the
// database and opens it again afterwards, on the emptied database: the wipe is committed at
// once, apart from the session.
TEST_F(LegacyServerTest, TheWipeClosesTheMainConnectionAndOpensItAgain)
{
    QStringList steps;
    // The window from SetUp was made without the two callbacks, so it is replaced. It is dropped
    // first, so its session is gone before the new one starts.
    m_window.reset();
    m_services.disconnectMain = [&] { steps << QStringLiteral("fechada"); };
    // Counting inside the callback fixes the moment: "0 vendas" is possible only if the wipe was
    // committed before the main connection is opened again.
    m_services.reconnectMain = [&] {
        steps << QStringLiteral("aberta com %1 vendas").arg(sales());
    };
    m_window.reset(exchange::legacy::Tfrmtransf_dados::create(m_services));
    ASSERT_NE(m_window, nullptr);
    m_script.answer(dialogs::Button::Yes); // clean the database?
    m_script.answer(dialogs::Button::Yes); // backed up on the server?
    m_script.answer(dialogs::Button::Ok);  // cleaned
    click("bzerar_banco");
    EXPECT_EQ(steps,
              (QStringList{QStringLiteral("fechada"), QStringLiteral("aberta com 0 vendas")}));
    m_script.answer(dialogs::Button::Yes);
    click("bfechar");
    EXPECT_EQ(sales(), 0);
}

TEST_F(LegacyServerTest, AFailedCommitAtFecharIsShown)
{
    // The session's own change: the sales up to the date removed.
    m_window->findChild<QLineEdit *>(QStringLiteral("edata"))
        ->setText(QStringLiteral("31/01/2024"));
    // The date typed above lies after the inserted sale, so the removal covers it.
    m_window->findChild<QCheckBox *>(QStringLiteral("cbvendas"))->setChecked(true);
    m_script.answer(dialogs::Button::Yes);
    click("bzerar_movimento");
    // The session's attachment is ended from outside before "Fechar".
    const QVariant id = db::scalar(m_window->session().connection(),
                                   QStringLiteral("select current_connection from rdb$database"));
    // In Firebird, deleting a row of MON$ATTACHMENTS ends that connection. The id was read through
    // the session itself, so this hits the window's attachment and not the one running the
    // statement.
    db::exec(m_server->connection(),
             QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ?"), {id});
    // Yes asks for the commit, which fails on the ended connection; Ok then closes the error
    // message.
    m_script.answer(dialogs::Button::Yes);
    m_script.answer(dialogs::Button::Ok);
    click("bfechar");
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro!"));
    EXPECT_TRUE(m_script.calls().last().text.startsWith(
        QStringLiteral("As alterações não foram gravadas")));
    // The removal was never committed, so the sale is back to being counted as 1.
    EXPECT_EQ(sales(), 1);
}

} // namespace
} // namespace kd::testing
