/*
 * Runs the Sintegra generation from its options to the finished file and checks what it logs,
 * asks, stores and leaves on disk. The run tests replace the log, the clock, the access rights and
 * the registers by callbacks that record, and script the answers to dialogs in the order they
 * appear. The validator tests start small shell scripts in place of the external program. The kill
 * test starts this same executable again as a child, waits until it has stopped at a chosen stage,
 * kills it and inspects the database and the output. The last tests plug noting builders into the
 * run to see which record steps are called and how their results are reported.
 */
#include "sintegrafixture.h"

#include "fiscalfiles/sintegra/sintegrarun.h"
#include "fiscalfiles/sintegra/sintegravalidator.h"
#include "support/engine.h"
#include "support/sintegralayout/sintegralayout.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <iostream>

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using kd::dialogs::Button;
using kd::testing::Row;
using kd::testsupport::sintegralayout::isSintegraFile;

namespace {

// Adds to the shop an output path of the test's own and a full set of recording services. A test
// changes services or onLog first and then constructs its SintegraRun with them.
class SintegraRunTest : public SintegraShopTest
{
protected:
    void SetUp() override
    {
        // Must come first: options() copies the company that the base class reads from the
        // database here.
        SintegraShopTest::SetUp();
        folder = artifactFolder();
        output = folder + QStringLiteral("/sintegra.txt");
        services.log = [this](const QString &text, const QColor &colour) {
            log << text;
            colours << colour;
            // Called from inside the run, after the text is in the log. A test can thus act at an
            // exact point of the generation, for instance ask for an abort after record 11.
            if (onLog)
                onLog(text);
        };
        services.openRegister = [this](const QString &cls, const QString &code) {
            opened << cls + QLatin1Char(':') + code;
        };
        services.openCompanyRegister = [this] { opened << QStringLiteral("Tfrmempresa"); };
        services.acesso = [](const QString &) { return true; };
        // The clock stands still, so that messages ending in 10/01/2025 09:30:00 can be compared
        // as whole lines.
        services.now = [] { return QDateTime(QDate(2025, 1, 10), QTime(9, 30)); };
    }

    // Built anew at each call from the current members, so a change to company made before the run
    // takes effect. Tests that need other boxes, dates or codes alter the returned copy.
    SintegraRunOptions options() const
    {
        SintegraRunOptions o;
        o.company = company;
        o.first = kFirst;
        o.last = kLast;
        o.ticked = {QStringLiteral("50"), QStringLiteral("70"), QStringLiteral("90")};
        o.outputPath = output;
        o.terminal = QStringLiteral("001");
        return o;
    }

    bool run(SintegraRun &r) { return r.btgerarClick(options()); }

    // Compares the start of a line, for messages whose end varies or does not matter; log.contains
    // needs the whole line to be equal.
    bool logHas(const QString &text) const
    {
        return std::any_of(log.begin(), log.end(),
                           [&](const QString &l) { return l.startsWith(text); });
    }

    // Leaves a recognisable earlier output at the target path. If the text is still there
    // afterwards, the run stopped before it touched the file.
    void oldFile()
    {
        QFile f(output);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old file\r\n");
    }

    QString folder;
    QString output;
    SintegraRun::Services services;
    QStringList log;
    QList<QColor> colours;
    // Empty by default, which is why the log service tests it before the call.
    std::function<void(const QString &)> onLog;
};

// The run as a whole: no list builder is set, so the expected file is the stored header and
// trailer, while the work tables still receive the invoice.
TEST_F(SintegraRunTest, AFreightInvoiceGivesTheHeaderTrailerFileAndTheFilledTables)
{
    invoice("000100", "S", 110).set("FRETE", 10.0).insert(db.connection());
    invoiceItem("000100", 1, "5102", 100, 18).insert(db.connection());
    SintegraRun r(db.connection(), library, services);
    ASSERT_TRUE(run(r)) << log.join('\n').toStdString();

    const QByteArray file = readFile(output);
    EXPECT_TRUE(isSintegraFile(file));
    // Compared byte for byte, so line ends and padding count too.
    EXPECT_EQ(file, readFile(QStringLiteral(KARDOMIR_SOURCE_DIR
                                            "/tests/fixtures/sintegra/header_trailer.txt")));
    // Lines are collected under the part path, and on success nothing may remain there.
    EXPECT_FALSE(QFileInfo::exists(SintegraRun::partPath(output)));
    EXPECT_TRUE(log.contains("1 Registro tipo 10 gerado com sucesso."));
    EXPECT_TRUE(log.contains("1 Registro tipo 11 gerado com sucesso."));
    EXPECT_TRUE(log.contains("1 Registro(s) tipo 90 gerado(s) com sucesso."));
    EXPECT_EQ(log.last(),
              "Geração de arquivo magnético do Sintegra concluída em 10/01/2025 09:30:00");
    EXPECT_EQ(colours.last(), QColor(Qt::blue));

    const auto docs = workRows(db.connection(), "SINTEGRA_SAIDA", "CFOP");
    ASSERT_EQ(docs.size(), 1);
    // The freight carries ICMS as well: 100 of goods at 18% is 18, the 10 of freight adds 1.8,
    // together 19.8.
    EXPECT_DOUBLE_EQ(docs[0]["VALOR_ICMS_CREDITADO"].toDouble(), 19.8);
}

// A refused header does not end the run: record 11 is still made, and the trailer is then refused
// in its turn.
TEST_F(SintegraRunTest, RecordTenCarriesTheFormCodesAndItsErrorBlockOnRejection)
{
    SintegraRunOptions o = options();
    o.company.CNPJ = QStringLiteral("11.222.333/0001-00"); // wrong check digits
    // The form's value counts from zero while the record's code counts from one, so 0 must appear
    // as "Cod. Natureza: 1" in the error block.
    o.natureza = 0;
    SintegraRun r(db.connection(), library, services);
    r.btgerarClick(o); // sets the options; record 10 is refused
    // The block is one log entry with carriage returns inside, so the whole text is compared at
    // once, including the period printed as day/month/year.
    EXPECT_TRUE(
        log.contains(QStringLiteral("Erro durante criação do Registro tipo 10.\r Log de "
                                    "Erros: \r    CNPJ: 11.222.333/0001-00\r    IE: "
                                    "ISENTO\r    Nome: LOJA MODELO LTDA\r    Municipio: SAO "
                                    "PAULO\r    UF: SP\r    Fax: 1133334444\r    Data "
                                    "Inicial: 01/12/2024\r    Data Final: 31/12/2024\r "
                                    "   Cod. Convênio: 3\r    Cod. Natureza: 1\r    Cod. "
                                    "Finalidade: 1")))
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("1 Registro tipo 11 gerado com sucesso."));
    // Without an accepted header the library refuses the trailer: the lines stay in the ".part".
    EXPECT_TRUE(log.contains("Erro durante criação do Registro tipo 90"));
    // The two are records 10 and 90.
    EXPECT_TRUE(log.contains("2 Registro(s) não gerado(s) por Erro."));
    EXPECT_FALSE(QFileInfo::exists(output));
}

// Checks two things from within a running generation: a second start is refused, and an abort
// keeps the lines made so far apart from the output.
TEST_F(SintegraRunTest, EscAfterRecordElevenStopsWithoutAnOutputFileOrSecondStart)
{
    oldFile();
    SintegraRun r(db.connection(), library, services);
    // Starts as true so that the later check fails if the hook was never reached, not just if the
    // second start was accepted.
    bool secondStart = true;
    onLog = [&](const QString &text) {
        if (text == QLatin1String("1 Registro tipo 11 gerado com sucesso.")) {
            // Tried before the abort is requested, so the refusal comes from the run in progress
            // and not from the abort.
            secondStart = r.btgerarClick(options());
            r.requestAbort();
        }
    };
    EXPECT_FALSE(run(r));
    EXPECT_FALSE(secondStart);
    EXPECT_TRUE(
        log.contains("Geração de arquivo interrompida pelo usuário em 10/01/2025 09:30:00"));
    // The old file is gone as well: an interrupted run must not leave an earlier result that could
    // be taken for the new one.
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_TRUE(logHas("Linhas já geradas mantidas em: " + SintegraRun::partPath(output)));
    // Two line ends, one for record 10 and one for record 11.
    EXPECT_EQ(readFile(SintegraRun::partPath(output)).count("\r\n"), 2);
    EXPECT_FALSE(logHas("Geração de arquivo magnético do Sintegra concluída"));
}

// Every question comes before the repairs' unit of work: No at the fiscal-printer question
// leaves the rows as they were, whatever the earlier answers.
TEST_F(SintegraRunTest, RepairsAreAskedFirstAndNoAtTheFiscalPrinterQuestionChangesNothing)
{
    // The coupon number 000000 brings up the replacement question, and a coupon sale of model 2D
    // in a company with ECF "N" brings up the fiscal-printer question.
    kd::testing::movement("0000000001", "000001", 2, 1)
        .set("DATA", QDate(2024, 12, 3))
        .set("CUPOM_NUMERO", "000000")
        .set("CUPOM_MODELO", "2D")
        .set("CST", "000")
        .set("ALIQUOTA", 18.0)
        .insert(db.connection());
    oldFile();
    script.answer(Button::Yes); // replace coupon 000000
    script.answer(Button::No);  // coupon sale without fiscal printer: stop
    SintegraRun r(db.connection(), library, services);
    EXPECT_FALSE(run(r));

    ASSERT_EQ(script.calls().size(), 2);
    // Enter alone must not change sales data, so the default is No.
    EXPECT_EQ(script.calls()[0].defaultButton, Button::No);
    EXPECT_EQ(script.calls()[1].title, "IMPRESSORA FISCAL");
    EXPECT_FALSE(log.contains("C000032 0000000001 CUPOM_NUMERO: 000000 → 000001"))
        << log.join('\n').toStdString();
    // Read from the database as well as from the log, since the absence of a log line does not
    // prove that the row is unchanged.
    EXPECT_EQ(kd::db::scalar(db.connection(), "SELECT CUPOM_NUMERO FROM C000032").toString(),
              "000000");
    EXPECT_EQ(opened, QStringList{"Tfrmempresa"});
    EXPECT_EQ(readFile(output), "old file\r\n");

    // A user without the right to the company register is told so; it does not open.
    opened.clear();
    // Refuses a single function, 01.01, and grants the others. A new run is constructed below with
    // the changed services.
    services.acesso = [](const QString &funcao) { return funcao != QLatin1String("01.01"); };
    script.answer(Button::No); // keep coupon 000000
    script.answer(Button::No); // stop
    script.answer(Button::Ok);
    SintegraRun semDireito(db.connection(), library, services);
    EXPECT_FALSE(run(semDireito));
    // The script keeps the calls of both runs: two from the first and three from this one, which
    // puts the access message at index 4.
    ASSERT_EQ(script.calls().size(), 5);
    EXPECT_EQ(script.calls()[4].title, "Atenção");
    EXPECT_EQ(script.calls()[4].text, "Acesso não permitido!");
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(readFile(output), "old file\r\n");

    // Yes to both: the repair is made and committed, and the run goes on.
    script.answer(Button::Yes);
    script.answer(Button::Yes);
    SintegraRun comSim(db.connection(), library, services);
    EXPECT_TRUE(run(comSim)) << log.join('\n').toStdString();
    // The same row as in the first two runs. Neither of them changed it, so the coupon question
    // came up again and could now be answered with Yes.
    EXPECT_EQ(kd::db::scalar(db.connection(), "SELECT CUPOM_NUMERO FROM C000032").toString(),
              "000001");
}

// Two sales without a rate differ in CST, and one question is answered with Yes. The pair shows
// that the repair selects by CST and not just by the missing rate.
TEST_F(SintegraRunTest, ASaleWithoutRateTakesSeventeenWhenAskedAndOnlyItsRowChanges)
{
    // Only a sale of CST 000 without rate is repaired.
    struct Sale
    {
        const char *code, *coupon, *cst;
        int day;
    };
    // The coupon numbers are not 000000, so the first dialog is the one about the rate.
    for (const Sale &s :
         {Sale{"0000000001", "000123", "000", 3}, Sale{"0000000002", "000124", "060", 4}})
        kd::testing::movement(s.code, "000001", 2, 1)
            .set("DATA", QDate(2024, 12, s.day))
            .set("CUPOM_NUMERO", s.coupon)
            .set("CST", s.cst)
            .set("ALIQUOTA", 0.0)
            .insert(db.connection());
    script.answer(Button::Yes); // the rate 17
    SintegraRun r(db.connection(), library, services);
    // The outcome is not checked here; the test is about the question, the rows and the log.
    run(r);

    ASSERT_FALSE(script.calls().isEmpty());
    EXPECT_TRUE(script.calls()[0].text.contains("Alíquota 17"))
        << script.calls()[0].text.toStdString();
    // Queries the table at each call, so it sees what the run stored.
    const auto rate = [this](const char *code) {
        return kd::db::scalar(db.connection(), "SELECT ALIQUOTA FROM C000032 WHERE CODIGO = ?",
                              {QString::fromLatin1(code)})
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(rate("0000000001"), 17.0);
    // CST 060 keeps its 0 although its rate is missing too.
    EXPECT_DOUBLE_EQ(rate("0000000002"), 0.0);
    EXPECT_TRUE(log.contains("C000032 0000000001 ALIQUOTA: 0 → 17"))
        << log.join('\n').toStdString();
}

// A fiscal-printer sale on a day without a Z reduction is reported by printer and date, and the
// operator decides whether to go on.
TEST_F(SintegraRunTest, AMissingZReductionIsLoggedAndNoKeepsTheOldFile)
{
    kd::db::exec(db.connection(), "UPDATE C000004 SET ECF = 'S'");
    // The row alone is not enough: the options carry the company already read in SetUp, so its
    // field has to be set too.
    company.ECF = QStringLiteral("S");
    // The sale names printer BE0123 on 4 December, and no reduction is inserted for that day; both
    // values must come back in the log line.
    kd::testing::movement("0000000002", "000001", 2, 1)
        .set("DATA", QDate(2024, 12, 4))
        .set("CUPOM_NUMERO", "000123")
        .set("CUPOM_MODELO", "2D")
        .set("ECF_SERIE", "BE0123")
        .set("ECF_CAIXA", "001")
        .set("CST", "000")
        .set("ALIQUOTA", 18.0)
        .insert(db.connection());
    oldFile();
    script.answer(Button::No);
    SintegraRun r(db.connection(), library, services);
    EXPECT_FALSE(run(r));
    EXPECT_TRUE(log.contains("Redução Z da ECF : BE0123 do Dia 04/12/2024 Não Encontrada.."));
    // One question and no more: with ECF "S" the fiscal-printer question of the earlier test does
    // not appear.
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].text,
              "Atenção Sr. Operador Estão Faltado Redução Z! Continua com o Processamento?");
    EXPECT_EQ(readFile(output), "old file\r\n");
}

// Missing customer data is found before the fill is stored and before the output is touched, so
// both the tables and the old file show no trace of the run.
TEST_F(SintegraRunTest, ACustomerWithoutCpfEndsTheRunBeforeAnythingIsWritten)
{
    invoice("000100", "S", 100).insert(db.connection());
    invoiceItem("000100", 1, "5102", 100, 18).insert(db.connection());
    kd::db::exec(db.connection(), "UPDATE C000007 SET CPF = ''");
    oldFile();
    script.answer(Button::Yes);
    script.answer(Button::Ok);
    SintegraRun r(db.connection(), library, services);
    EXPECT_FALSE(run(r));
    // The register is opened on the customer at fault, with the code after the colon.
    EXPECT_EQ(opened, QStringList{"Tfrmcliente:000001"});
    EXPECT_EQ(readFile(output), "old file\r\n");
    EXPECT_TRUE(workRows(db.connection(), "SINTEGRA_SAIDA", "CODIGO").isEmpty());
}

// Purpose 3 needs a confirmation. The empty log shows that the question precedes any check or
// record.
TEST_F(SintegraRunTest, TheUndoingPurposeIsAskedFirst)
{
    SintegraRunOptions o = options();
    o.finalidade = 3;
    script.answer(Button::No);
    SintegraRun r(db.connection(), library, services);
    EXPECT_FALSE(r.btgerarClick(o));
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].defaultButton, Button::No);
    EXPECT_TRUE(log.isEmpty());
}

// Needs no database. Programs to start are written into a temporary folder that goes away with the
// fixture.
class SintegraValidatorTest : public ::testing::Test
{
protected:
    // Writes a file with the given permissions, which decide whether it can be started. Uses
    // EXPECT because ASSERT needs a function returning void.
    QString script(const QString &name, const QByteArray &body, QFile::Permissions perms)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        // Must be closed before it is started: the system refuses to execute a file that is still
        // open for writing.
        f.close();
        f.setPermissions(perms);
        return path;
    }
    QTemporaryDir dir;
    kd::dialogs::ScopedDialogScript dialogs;
};

// The script writes its first argument to a marker file, which proves both that it ran and that it
// received the output path.
TEST_F(SintegraValidatorTest, AStandInValidatorIsStartedWithTheOutputFile)
{
    const QString marker = dir.path() + QStringLiteral("/started");
    const QString path = script(QStringLiteral("validador.sh"),
                                "#!/bin/sh\necho \"$1\" > '" + marker.toUtf8() + "'\n",
                                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(Executa_Validador(path, {}, {QStringLiteral("/tmp/sintegra.txt")}), 42);
    // The launcher does not wait for the program, so the marker is polled for up to 100 times 20
    // ms, about two seconds.
    for (int i = 0; i < 100 && !QFileInfo::exists(marker); ++i)
        QThread::msleep(20);
    EXPECT_EQ(readFile(marker), "/tmp/sintegra.txt\n");
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

// Two failures with codes and messages of their own: 2 for a path that does not exist, 5 for a
// file that may not be executed. The first also offers to locate the file.
TEST_F(SintegraValidatorTest, LauncherFailuresShowTheirMessages)
{
    const QString missing = dir.path() + QStringLiteral("/nao_existe.exe");
    dialogs.answer(Button::No); // do not locate it
    dialogs.answer(Button::Ok);
    EXPECT_EQ(Executa_Validador(missing, {}), 2);
    ASSERT_EQ(dialogs.calls().size(), 2);
    EXPECT_EQ(dialogs.calls()[0].text, "Não foi possível encontrar o arquivo - \r" + missing
                                           + "\r\rDeseja Localizar o Arquivo?");
    EXPECT_EQ(dialogs.calls()[1].text, "Erro: Arquivo não encontrado em - " + missing);

    // Empties the record of calls, so that the count and index below refer to the second failure
    // alone.
    dialogs.clear();
    // The file exists and is readable but has no execute permission, which separates this case
    // from the missing file.
    const QString locked = script(QStringLiteral("sem_direito.sh"), "#!/bin/sh\n",
                                  QFile::ReadOwner | QFile::WriteOwner);
    dialogs.answer(Button::Ok);
    EXPECT_EQ(Executa_Validador(locked, {}), 5);
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls()[0].text,
              "Erro: O Sistema Operacional negou o acesso ao arquivo - " + locked);
}

} // namespace

namespace {

// A run in a child process, killed (SIGKILL) when its log reaches a stage: the repairs are
// all there or none, the work tables hold the old fill or the new one whole, and there is
// never an output file without its trailer.
struct KillCase
{
    // Also names the output file and is handed to the child, which compares it with the same words
    // to know where to stop.
    const char *stage;
    // Whether coupon 000000 must have become 000001 after the kill.
    bool repaired;
    int documents; // 1: the old fill, 2: the new one
};

TEST(SintegraKillTest, AKilledRunLeavesEachUnitWholeAndNoTrailerlessFile)
{
    KARDOMIR_NEEDS_FIREBIRD("the killed run is a child process on an embedded database file");
    // The order of the units shows here. Killed among the repairs, nothing has changed; killed in
    // the fill, the repairs are stored but the tables keep one document; killed while writing, the
    // repairs and the new fill with two documents are both stored.
    const KillCase cases[] = {
        {"fill", true, 1},
        {"repairs", false, 1},
        {"writing", true, 2},
    };
    const QString folder = artifactFolder();
    for (const KillCase &k : cases) {
        SCOPED_TRACE(k.stage);
        const QString output = folder + QStringLiteral("/%1.txt").arg(k.stage);
        // A database of its own for each stage.
        kd::testing::TestDatabase db = kd::testing::catalogueDatabase();
        kd::db::Connection &c = db.connection();
        kd::dialogs::ScopedDialogScript script;
        insertShop(c);
        insertParties(c);
        SintegraLibrary library;
        const SintegraCompany company = SintegraCompany::read(c, QStringLiteral("000001"));
        // Runs in this process, with empty services, to create the earlier state that the killed
        // run must either keep or replace whole.
        const auto fill = [&] {
            return SintegraWorkTables(c, library, company, kFirst, kLast, QStringLiteral("001"),
                                      {})
                .fill();
        };
        kd::testing::movement("0000000001", "000001", 2, 1)
            .set("DATA", QDate(2024, 12, 3))
            .set("CUPOM_NUMERO", "000000")
            .set("CST", "000")
            .set("ALIQUOTA", 18.0)
            .insert(c);
        invoice("000100", "S", 100).insert(c);
        invoiceItem("000100", 1, "5102", 100, 18).insert(c);
        // Filled with one invoice before the second is inserted, so that the number of documents
        // tells the old fill from the new.
        ASSERT_EQ(fill(), SintegraWorkTables::Outcome::Written); // the old fill
        invoice("000101", "S", 50).insert(c);
        invoiceItem("000101", 1, "5102", 50, 18).insert(c);
        {
            QFile f(output);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old file\r\n");
        }
        // The child creates this file once it has reached its stage. A leftover would make the
        // parent kill too early, hence the removal.
        const QString ready = output + QStringLiteral(".ready");
        QFile::remove(ready);
        // The parent releases the database file before the child opens it.
        c.close();

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The environment carries the settings because the child is a Google Test program whose
        // command line is used for its filter.
        env.insert("KARDOMIR_SINTEGRA_CHILD_DB", db.path());
        env.insert("KARDOMIR_SINTEGRA_CHILD_OUTPUT", output);
        env.insert("KARDOMIR_SINTEGRA_CHILD_STAGE", QString::fromLatin1(k.stage));
        child.setProcessEnvironment(env);
        // Brings the child's log, written to standard error, into readAll below, so that a failure
        // shows how far the run came.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The same executable, narrowed to the one child test; it is marked disabled, so the
        // second flag is needed for it to run.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=SintegraKillChild.DISABLED_RunsUntilKilled",
                     "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(child.waitForStarted());
        // Waits up to 1500 times 20 ms, about 30 seconds. It ends early if the marker appears or
        // the child exits, and the next check tells the two apart.
        for (int i = 0; i < 1500 && !QFileInfo::exists(ready) && !child.waitForFinished(20); ++i) {
        }
        ASSERT_TRUE(QFileInfo::exists(ready)) << child.readAll().toStdString();
        ::kill(pid_t(child.processId()), SIGKILL);
        // SIGKILL leaves the child no chance to roll back or tidy up. Its end is awaited before
        // the database is opened again, so that the recovered state is what gets read.
        child.waitForFinished();

        c.open();
        EXPECT_EQ(kd::db::scalar(c, "SELECT CUPOM_NUMERO FROM C000032").toString(),
                  k.repaired ? "000001" : "000000");
        EXPECT_EQ(workRows(c, "SINTEGRA_SAIDA", "CODIGO").size(), k.documents);
        const QByteArray file = readFile(output);
        // Three states are allowed: no file, the untouched old one, or a complete Sintegra file.
        // An existing empty file fails.
        EXPECT_TRUE(file.isEmpty() ? !QFileInfo::exists(output)
                                   : file == "old file\r\n" || isSintegraFile(file));
        // In the writing stage the old file has already been removed and the new lines are not yet
        // under the final name; at the earlier stages it must still be there.
        EXPECT_EQ(QFileInfo::exists(output), QLatin1String(k.stage) != QLatin1String("writing"));
    }
}

// The child's half of the kill test. It performs a real run and halts inside it; the disabled name
// keeps it out of ordinary runs.
TEST(SintegraKillChild, DISABLED_RunsUntilKilled)
{
    const QString database = qEnvironmentVariable("KARDOMIR_SINTEGRA_CHILD_DB");
    const QString output = qEnvironmentVariable("KARDOMIR_SINTEGRA_CHILD_OUTPUT");
    const QString stage = qEnvironmentVariable("KARDOMIR_SINTEGRA_CHILD_STAGE");
    // Without the parent's settings, as when disabled tests are run by hand, there is nothing to
    // work on.
    if (database.isEmpty())
        GTEST_SKIP();
    kd::db::Connection c(QStringLiteral("child"),
                         kd::testing::TestDatabase::embeddedParams(database));
    c.open();
    kd::dialogs::ScopedDialogScript script;
    // The one answer scripted, since the sale the parent inserted has a rate and no coupon model.
    script.answer(Button::Yes); // replace the coupon 000000
    SintegraLibrary library;
    bool zChecked = false;
    // Signals the parent and then never returns, so the run stays exactly where it called the
    // service, with its open transaction, until the process is killed.
    auto stop = [&output] {
        QFile(output + QStringLiteral(".ready")).open(QIODevice::WriteOnly);
        for (;;)
            QThread::sleep(1);
    };
    SintegraRun::Services services;
    services.log = [&](const QString &text, const QColor &) {
        std::cerr << text.toStdString() << '\n';
        // A repair is logged while its unit of work is still open; stopping at the first such line
        // leaves the repairs uncommitted.
        if (stage == QLatin1String("repairs") && text.startsWith(QLatin1String("C000032 ")))
            stop();
        // This message comes after the repairs are committed and serves as the sign that the next
        // processEvents call belongs to the fill stage.
        if (text.startsWith(QStringLiteral("Verificando os lançamentos de REDUÇÕES Z")))
            zChecked = true;
        // By record 11 the fill is committed and the part file has its first lines, but no
        // trailer.
        if (stage == QLatin1String("writing")
            && text == QLatin1String("1 Registro tipo 11 gerado com sucesso."))
            stop();
    };
    // Used for the fill because the stop has to fall between two log lines, at a point where the
    // run lets events through.
    services.processEvents = [&] {
        if (stage == QLatin1String("fill") && zChecked)
            stop();
    };
    SintegraRun run(c, library, services);
    SintegraRunOptions o;
    o.company = SintegraCompany::read(c, QStringLiteral("000001"));
    o.first = kFirst;
    o.last = kLast;
    o.ticked = {QStringLiteral("50"), QStringLiteral("90")};
    o.outputPath = output;
    o.terminal = QStringLiteral("001");
    run.btgerarClick(o);
    // Reached if the run returned without meeting its stage, for example because a log text
    // changed.
    ADD_FAILURE() << "the run ended before its stage " << stage.toStdString();
}

} // namespace

namespace {

// A list step's builder that notes it was called and reports one accepted line, or one
// rejected line with its error block.
class NotingBuilder : public SintegraRecordBuilder
{
public:
    // Keeps a reference to the list, which must therefore outlive the builder.
    NotingBuilder(QString step, QStringList &called, bool reject = false)
        : m_step(std::move(step))
        , m_called(called)
        , m_reject(reject)
    {
    }
    // Adds to the counters and the error text handed in and does not reset them; the run turns
    // them into the step's log lines.
    bool build(SintegraRun &, QString &Err_Msg, int &qnt_ok, int &qnt_erro) override
    {
        m_called << m_step;
        if (m_reject) {
            ++qnt_erro;
            Err_Msg += QStringLiteral("erro do ") + m_step;
            return false;
        }
        ++qnt_ok;
        return true;
    }

private:
    QString m_step;
    // Shared by the builders of one test, so that the list shows the order across steps and not
    // just which of them ran.
    QStringList &m_called;
    bool m_reject;
};

// Sets a noting builder for thirteen steps and compares the exact sequence of calls for different
// boxes, company flags and periods.
TEST_F(SintegraRunTest, ListStepsRunByTheirBoxesFlagsAndPeriod)
{
    struct StepCase
    {
        // Shown by SCOPED_TRACE, so that a failure names its case.
        const char *name;
        QDate first, last;
        QString ecf, substituto;
        QSet<QString> ticked;
        QStringList expected;
    };
    const QSet<QString> all = {"50", "54", "60M", "60R", "70", "74", "75", "90"};
    // These run without a box: the June case ticks just 74, which does not run then, and still
    // expects the three.
    const QStringList always = {"61", "61R", "71"};
    // The pairs isolate one condition at a time. Box 74 runs for November to December and for
    // January but not for June; boxes 60M and 60R count just with ECF "S"; and 75 follows either a
    // ticked 54 or the 53 that the substitute flag brings in.
    const StepCase cases[] = {
        {"December with every box, no fiscal printer",
         kFirst,
         kLast,
         "N",
         "N",
         all,
         {"50", "54", "61", "61R", "70", "71", "74", "75"}},
        {"November to December",
         QDate(2024, 11, 1),
         kLast,
         "N",
         "N",
         {"74"},
         always + QStringList{"74"}},
        {"January",
         QDate(2025, 1, 1),
         QDate(2025, 1, 31),
         "N",
         "N",
         {"74"},
         always + QStringList{"74"}},
        {"June has no inventory", QDate(2024, 6, 1), QDate(2024, 6, 30), "N", "N", {"74"}, always},
        {"a fiscal printer adds 60 and 60R",
         kFirst,
         kLast,
         "S",
         "N",
         {"60M", "60R"},
         QStringList{"60", "60R"} + always},
        {"75 needs the product records of 53 or 54",
         kFirst,
         kLast,
         "N",
         "S",
         {"75"},
         {"53", "55", "61", "61R", "71", "75"}},
        {"75 without 53 or 54 does not run", kFirst, kLast, "N", "N", {"75"}, always},
    };
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList called;
        // Declared before the run, so the builders are destroyed after it. The pointers given to
        // setBuilder stay valid while the vector grows, because the objects are held through
        // unique_ptr and do not move.
        std::vector<std::unique_ptr<NotingBuilder>> builders;
        SintegraRun r(db.connection(), library, services);
        for (const char *step :
             {"50", "51", "53", "54", "55", "60", "60R", "61", "61R", "70", "71", "74", "75"}) {
            builders.push_back(std::make_unique<NotingBuilder>(QString::fromLatin1(step), called));
            r.setBuilder(QString::fromLatin1(step), builders.back().get());
        }
        SintegraRunOptions o = options();
        o.first = c.first;
        o.last = c.last;
        o.company.ECF = c.ecf;
        o.company.SUBSTITUTO_TRIBUTARIO = c.substituto;
        o.ticked = c.ticked;
        r.btgerarClick(o);
        // Lists are compared in order, so a step that runs at the wrong place fails as well as one
        // too many or too few.
        EXPECT_EQ(called, c.expected);
    }
}

// The rejecting step stands between two accepting ones: its error must neither stop step 71 nor
// show up in that step's report.
TEST_F(SintegraRunTest, AStepReportsOnlyItsOwnRejectedLines)
{
    QStringList called;
    NotingBuilder ok50(QStringLiteral("50"), called);
    NotingBuilder bad61(QStringLiteral("61"), called, true);
    NotingBuilder ok71(QStringLiteral("71"), called);
    SintegraRun r(db.connection(), library, services);
    r.setBuilder(QStringLiteral("50"), &ok50);
    r.setBuilder(QStringLiteral("61"), &bad61);
    r.setBuilder(QStringLiteral("71"), &ok71);
    // Box 50 is ticked in the default options; 61 and 71 run without one.
    r.btgerarClick(options());
    EXPECT_TRUE(log.contains("1 Registro(s) tipo 50 gerado(s) com sucesso."));
    // Count and error text share one log entry, and the text ends with what this builder appended.
    EXPECT_TRUE(
        log.contains("1 Registro(s) tipo 61 não gerado(s) por Erro\r Log de Erros: erro do 61"))
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("1 Registro(s) tipo 71 gerado(s) com sucesso."));
    // 10, 11, 50, 71 and 90 written; 61 not.
    EXPECT_TRUE(log.contains("5 Registro(s) gerado(s) com sucesso."));
    EXPECT_TRUE(log.contains("1 Registro(s) não gerado(s) por Erro."));
}

} // namespace
