/*
 * Checks that slip numbering holds up when several workstations share one database server. Each
 * test builds a fresh shop database whose account hands out 99 next, runs BoletoModelRun over
 * separate connections, and then reads the result through another connection, which sees committed
 * rows only. One test lets two threads number at the same moment. The other starts this same test
 * program again as a child process, which kills itself halfway through, and checks that its work
 * is undone and the account can be used.
 */
#include "receivables/boleto/boletorun.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/error/error.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <latch>
#include <thread>
#include <unistd.h>

using namespace kd::receivables::boleto;

namespace {

// The shop of the slip tests on the local server: one Bradesco account, next number 99,
// twelve receivables of one customer.
std::unique_ptr<kd::testing::ServerTestDatabase> lojaNoServidor(QString *reason)
{
    // Only the schema is brought up to date here; the rows the tests need follow below. On failure
    // the pointer is null and the text in reason tells why, which the tests print.
    auto server = kd::testing::ServerTestDatabase::create(
        reason, QStringLiteral("catalogue"), [](kd::db::Connection &c) {
            kd::schema::updateSchema(c, {}, kd::schema::ReferenceLists::Left);
        });
    if (!server)
        return server;
    kd::db::Connection &db = server->connection();
    kd::db::exec(db, QStringLiteral("INSERT INTO C000041 (CODIGO, CONTA, CODBANCO, AGENCIA, "
                                    "CONTADIG) VALUES ('000001', '12345', '237', '1234', '6')"));
    kd::db::exec(db, QStringLiteral("INSERT INTO C000064 (CODIGO, DESCRICAO, CODCONTA, "
                                    "CODIGO_CEDENTE, CNPJ, TIPO, NOSSONUMERO_PROXIMO, "
                                    "VARIACAO_MODALIDADE) VALUES ('000001', 'LOJA EXEMPLO', "
                                    "'12345', '4567890', '11.222.333/0001-81', '3', '99', '09')"));
    kd::db::exec(db, QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, CPF) VALUES ('000101', "
                                    "'MARIA DA CONCEICAO', '123.456.789-09')"));
    // Codes run from 000900/01 to 000900/12 and the due dates from 1 to 12 January 2027, 50 each.
    for (int n = 1; n <= 12; ++n)
        kd::db::exec(db,
                     QStringLiteral("INSERT INTO C000049 (CODIGO, CODVENDA, CODCLIENTE, "
                                    "DATA_EMISSAO, DATA_VENCIMENTO, VALOR_ATUAL, SITUACAO) "
                                    "VALUES (?, '000900', '000101', ?, ?, 50, 1)"),
                     {QStringLiteral("000900/%1").arg(n, 2, 10, QLatin1Char('0')),
                      QDate(2026, 12, 1).startOfDay(), QDate(2027, 1, n).startOfDay()});
    // Without the commit the connections the tests open later would not see the shop.
    if (db.inTransaction())
        db.commit();
    return server;
}

// Both ends are included: codigos(4, 6) gives 000900/04, 000900/05 and 000900/06.
QStringList codigos(int de, int ate)
{
    QStringList c;
    for (int n = de; n <= ate; ++n)
        c << QStringLiteral("000900/%1").arg(n, 2, 10, QLatin1Char('0'));
    return c;
}

BoletoModelRun::Opcoes semPdf()
{
    BoletoModelRun::Opcoes o;
    // A fixed clock keeps the run independent of the day the tests are started.
    o.relogio = [] { return QDateTime(QDate(2026, 12, 7), QTime(10, 15)); };
    return o;
}

} // namespace

TEST(SlipWorkstations, TwoWorkstationsNumberingAtOnceNeverShareAnOwnNumber)
{
    QString reason;
    auto server = lojaNoServidor(&reason);
    ASSERT_TRUE(server) << reason.toStdString();
    // Both threads connect and build their run before either starts numbering, so that the two
    // calls really overlap.
    std::latch start(2);
    QString erro[2];
    auto estacao = [&](int qual) {
        try {
            // Each thread opens a connection of its own, under its own name, inside the thread
            // that uses it.
            kd::db::Connection conn(QStringLiteral("estacao%1").arg(qual), server->params());
            conn.open();
            BoletoModelRun run(conn, QStringLiteral("000001"), semPdf());
            start.arrive_and_wait();
            // The threads take different receivables, so the account's next number is what they
            // compete for.
            run.numerar(qual == 0 ? codigos(1, 3) : codigos(4, 6), false);
        } catch (const kd::Error &e) {
            // An exception leaving a thread's function would end the whole program, so its text is
            // kept for the main thread. Each thread writes only its own slot, and the slots are
            // read after both joins.
            erro[qual] = e.text();
        }
    };
    std::thread a(estacao, 0);
    std::thread b(estacao, 1);
    a.join();
    b.join();
    EXPECT_EQ(erro[0], QString());
    EXPECT_EQ(erro[1], QString());
    auto leitor = server->connect(QStringLiteral("leitor"));
    EXPECT_EQ(kd::db::scalar(*leitor, QStringLiteral("SELECT COUNT(DISTINCT NOSSONUMERO) FROM "
                                                     "C000049 WHERE NOSSONUMERO IS NOT NULL"))
                  .toInt(),
              6);
    // The numbers are text, but padded with zeros to eleven digits, so the text maximum is also
    // the numeric one. Six numbers from 99 on are 99 to 104, which leaves 105 as the next.
    EXPECT_EQ(
        kd::db::scalar(*leitor, QStringLiteral("SELECT MAX(NOSSONUMERO) FROM C000049")).toString(),
        QStringLiteral("00000000104"));
    EXPECT_EQ(kd::db::scalar(*leitor, QStringLiteral("SELECT NOSSONUMERO_PROXIMO FROM C000064"))
                  .toString(),
              QStringLiteral("105"));
}

// The child half of the next test: numbers three receivables on the database the parent
// names and dies (SIGKILL) right after the second title's write-back.
TEST(SlipWorkstations, DISABLED_ChildKilledMidRun)
{
    // The connection comes from the environment the parent sets. The DISABLED_ prefix keeps this
    // half out of ordinary runs, where those variables are not set.
    kd::db::ConnectionParams p;
    p.protocol = QStringLiteral("firebird");
    p.host = qEnvironmentVariable("KD_SLIP_CHILD_HOST");
    p.port = qEnvironmentVariableIntValue("KD_SLIP_CHILD_PORT");
    p.database = qEnvironmentVariable("KD_SLIP_CHILD_DATABASE");
    p.user = qEnvironmentVariable("KD_SLIP_CHILD_USER");
    p.password = qEnvironmentVariable("KD_SLIP_CHILD_PASSWORD");
    kd::db::Connection conn(QStringLiteral("filho"), p);
    conn.open();
    BoletoModelRun::Opcoes o = semPdf();
    // The index counts from 0, so 1 is the second title. SIGKILL cannot be caught: no destructor
    // runs and no rollback is sent, so the server alone has to drop the open work.
    o.aposGravarTitulo = [](int i) {
        if (i == 1)
            ::kill(::getpid(), SIGKILL);
    };
    BoletoModelRun run(conn, QStringLiteral("000001"), o);
    run.numerar(codigos(1, 3), false);
    // Reached only if the hook did not fire; the child then exits normally and the parent's check
    // for a crash fails.
    FAIL() << "still alive";
}

TEST(SlipWorkstations, AWorkstationKilledMidRunLeavesNothingOfIt)
{
    QString reason;
    auto server = lojaNoServidor(&reason);
    ASSERT_TRUE(server) << reason.toStdString();
    const kd::db::ConnectionParams &p = server->params();
    QProcess filho;
    // Starting from the parent's environment keeps what the program needs to load and run; only
    // the connection is added.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KD_SLIP_CHILD_HOST"), p.host);
    env.insert(QStringLiteral("KD_SLIP_CHILD_PORT"), QString::number(p.port));
    env.insert(QStringLiteral("KD_SLIP_CHILD_DATABASE"), p.database);
    env.insert(QStringLiteral("KD_SLIP_CHILD_USER"), p.user);
    env.insert(QStringLiteral("KD_SLIP_CHILD_PASSWORD"), p.password);
    filho.setProcessEnvironment(env);
    filho.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=SlipWorkstations.DISABLED_ChildKilledMidRun")});
    ASSERT_TRUE(filho.waitForFinished(60000));
    // On Unix a process ended by a signal is reported as a crash, which shows that the child got
    // as far as its kill.
    EXPECT_EQ(filho.exitStatus(), QProcess::CrashExit);
    auto leitor = server->connect(QStringLiteral("leitor"));
    // The killed workstation's lock is gone with it: the account row is free again.
    EXPECT_EQ(kd::db::scalar(*leitor, QStringLiteral("SELECT COUNT(*) FROM C000049 WHERE "
                                                     "NOSSONUMERO IS NOT NULL OR BANCO IS NOT "
                                                     "NULL"))
                  .toInt(),
              0);
    // The child had two titles written when it died, yet the counter still stands at 99: titles
    // and counter belong to one transaction.
    EXPECT_EQ(kd::db::scalar(*leitor, QStringLiteral("SELECT NOSSONUMERO_PROXIMO FROM C000064"))
                  .toString(),
              QStringLiteral("99"));
    BoletoModelRun run(*leitor, QStringLiteral("000001"), semPdf());
    // A new run can take the account and hands out 99 again, so the interrupted run has used up no
    // number.
    run.numerar(codigos(1, 1), false);
    EXPECT_EQ(run.titulos().first().nossoNumero, QStringLiteral("00000000099"));
}
