/*
 * Checks that SIGTERM and SIGINT let a program with an open transaction, a window and a modal
 * dialog leave its event loops and exit normally. The parent test makes a fresh database, starts
 * this same test binary with a filter that picks the disabled child test, and hands over the path
 * in an environment variable. The child prints a ready line once its dialog loop runs; the parent
 * waits for that line, sends the signal, then checks the exit and the rows left in the file.
 */
#include "platform/db/connection.h"
#include "platform/db/firebirdfile.h"
#include "platform/db/query.h"
#include "platform/os/terminationsignals.h"

#include "support/testdatabase.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace db = kd::db;
namespace kt = kd::testing;

namespace {

const char *const kChildDatabase = "KARDOMIR_SIGNAL_CHILD_DATABASE";

} // namespace

// Run by TerminationSignals.EndTheProgramInOrder in a process of its own: it holds an embedded
// database with a transaction open, a window and a modal dialog, as the program does while
// someone works, and waits for the signal.
TEST(TerminationSignals, DISABLED_ChildHoldsAnEmbeddedDatabase)
{
    const QString path = qEnvironmentVariable(kChildDatabase);
    // Without the variable set by the parent test the child fails here, before it opens any
    // database.
    ASSERT_FALSE(path.isEmpty());
    db::Connection connection("child", kt::TestDatabase::embeddedParams(path));
    connection.open();
    db::exec(connection, "INSERT INTO T (CODIGO) VALUES ('STORED')");
    kd::os::quitOnTerminationSignals();
    connection.begin();
    // This row belongs to the transaction opened by begin() above and must vanish with the
    // rollback, while the row stored earlier must stay.
    db::exec(connection, "INSERT INTO T (CODIGO) VALUES ('OPEN')");

    QWidget window;
    window.show();
    // The timer fires only inside QApplication::exec(), so the dialog's loop is nested in the
    // application's. Both loops must end before the checks and the rollback below can run.
    QTimer::singleShot(0, &window, [&window] {
        QDialog dialog(&window);
        // Fired from within dialog.exec(), so the line proves that both loops are running. A piped
        // stdout is buffered, hence the flush.
        QTimer::singleShot(0, &dialog,
                           [] { std::fputs("child ready\n", stdout), std::fflush(stdout); });
        dialog.exec();
    });
    QApplication::exec();
    EXPECT_TRUE(kd::os::terminationSignalTaken());
    connection.rollback();
    connection.close();
}

TEST(TerminationSignals, EndTheProgramInOrder)
{
    const QString path = kt::scratchFolder() + "/termination-signals.fdb";
    const db::ConnectionParams params = kt::TestDatabase::embeddedParams(path);
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QFile::remove(path);
        db::createFirebirdDatabase(params);
        {
            // The scope destroys the setup connection before the child opens the same file.
            db::Connection setup("setup", params);
            setup.open();
            db::exec(setup, "CREATE TABLE T (CODIGO VARCHAR(6) NOT NULL PRIMARY KEY)");
        }

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildDatabase, path);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests",
                     "--gtest_filter=TerminationSignals.DISABLED_ChildHoldsAnEmbeddedDatabase"});
        QByteArray output;
        // The line may arrive in pieces, so the output is gathered. The wait gives false on a
        // timeout or when the child ends early, and the assertion then shows what was printed.
        while (!output.contains("child ready") && child.waitForReadyRead(30000))
            output += child.readAllStandardOutput();
        ASSERT_TRUE(output.contains("child ready")) << output.toStdString();

        ::kill(static_cast<pid_t>(child.processId()), signal);
        const bool ended = child.waitForFinished(10000);
        output += child.readAllStandardOutput();
        // The child is killed before the assertion below, which leaves the test at once and would
        // skip this cleanup.
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        ASSERT_TRUE(ended) << "still running after the signal";
        // A process ended by the signal's default action counts as a crash exit, so this tells an
        // orderly end from a plain kill. Exit code 0 also means that the child's own expectations
        // held.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();

        // The file opens again with the committed row and without the one left open.
        db::Connection again("again", params);
        again.open();
        // LIST joins the rows with commas, so a surviving second row would show up in this text.
        EXPECT_EQ(db::scalar(again, "SELECT LIST(CODIGO) FROM T").toString(), "STORED");
        again.close();
    }
    QFile::remove(path);
}
