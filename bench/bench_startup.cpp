// Start-up of the main window on a database of 10,000 products and 10,000 customers: from
// the program's start to the log-in window, and from the log-in to the main window shown.
// With KARDOMIR_SCREENSHOT=<file.png> it also saves a picture of the main window.
#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/schema/schemaupdate.h"
#include "frame/tfrmprincipal.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogbackend.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/os/registry.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/ribbon.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

namespace {

using namespace kd::frame;

// Stands twice in the writeString call below, as the first and as the second argument; only the
// third, 001, is the stored text.
const QString kTerminalKey = QStringLiteral("\\Software\\Varentis\\Kardomir\\Terminal");

// Logs in at once as a user holding every right.
class InstantAccess : public MainWindowAccess
{
public:
    // Copied into m_in by login(), so its value at the moment of the log-in decides the answer.
    // Left true, the log-in succeeds; set to false before FormShow(), login() returns false and
    // isLoggedIn() stays false.
    bool accept = true;
    bool login(QWidget *) override { return m_in = accept; }
    bool isLoggedIn() const override { return m_in; }
    QString currentLogin() const override { return QStringLiteral("ADMIN"); }
    QString currentUserCode() const override { return QStringLiteral("000001"); }
    bool hasRight(const QString &) const override { return true; }
    void registerActions(const QList<QStringList> &) override {}
    void userManagement(QWidget *) override {}
    void changePassword(QWidget *) override {}
    void logoff() override { m_in = false; }
    bool autentica(const QString &, int) override { return true; }
    QString acesso(const QString &, const QString &) override { return QStringLiteral("SIM"); }

private:
    // logoff() clears this but leaves accept alone, so a later login() succeeds again.
    bool m_in = false;
};

// A program folder with its settings and a filled database, made once.
struct Installation
{
    // Qt replaces the six X's with random characters and removes the folder with its contents on
    // destruction. It is declared first because the constructor builds both paths below from it.
    QTemporaryDir folder{kd::testing::programFolderBase(20) + QStringLiteral("/kdb-XXXXXX")};
    QString database;
    QString registry;

    // The order matters: the folders come before the files in them, and the database file before
    // the connection that fills it. If any step throws, the object counts as not built, and the
    // next get() starts afresh with another folder.
    Installation()
    {
        QDir(folder.path()).mkpath(QStringLiteral("ini"));
        QDir(folder.path()).mkpath(QStringLiteral("atualizacao"));
        database = folder.path() + QStringLiteral("/BASE.fdb");
        kd::testing::TestDatabase::copyTemplate(
            QStringLiteral("catalogue"),
            [](kd::db::Connection &c) { kd::schema::updateSchema(c); }, database);
        QFile ini(folder.path() + QStringLiteral("/ini/com.ini"));
        ini.open(QIODevice::WriteOnly);
        // One line with a Windows line end: 999-001, a blank, then the full path of BASE.fdb. The
        // same 001 goes into the registry file below.
        ini.write(("999-001 " + database + "\r\n").toLocal8Bit());
        // Closing here puts the buffered bytes on disk at once and not only when the constructor
        // ends.
        ini.close();
        registry = folder.path() + QStringLiteral("/registry.ini");
        kd::os::Registry(registry).writeString(kTerminalKey, kTerminalKey, QStringLiteral("001"));

        kd::db::Connection c(QStringLiteral("fill"),
                             kd::testing::TestDatabase::embeddedParams(database));
        c.open();
        // One transaction spans the 20,001 inserts (one shop, 10,000 products, 10,000 customers),
        // which take hold together at the commit below. The queries are declared after it and
        // after the connection, so they are destroyed before both.
        kd::db::Transaction work(c);
        kd::db::exec(c, QStringLiteral("insert into c000004 (codigo, cod_emp, caminho_banco, "
                                       "filial, cnpj) values ('000001', 1, '', 'LOJA CENTRO', "
                                       "'11.222.333/0001-81')"));
        QSqlQuery product = kd::db::prepare(
            c, QStringLiteral("insert into c000025 (codigo, produto, situacao, precocusto, "
                              "precovenda, unidade, inverte_preco_qtd) values "
                              "(?, ?, 0, 2.5, 5, 'UN', 0)"));
        QSqlQuery customer = kd::db::prepare(
            c, QStringLiteral("insert into c000007 (codigo, nome) values (?, ?)"));
        for (int i = 1; i <= 10000; ++i) {
            // Pads to six digits: 42 gives 000042 and 10000 gives 010000. Product and customer
            // share the code, as in PRODUTO 000042 and CLIENTE 000042.
            const QString code = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
            kd::db::bindAndExec(product, {code, QStringLiteral("PRODUTO ") + code});
            kd::db::bindAndExec(customer, {code, QStringLiteral("CLIENTE ") + code});
        }
        work.commit();
        // Holds for the whole process and is not unset here, so both benchmarks run under it,
        // whichever comes first.
        qputenv("KARDOMIR_HOME", folder.path().toLocal8Bit());
    }

    static Installation &get()
    {
        // Built on the first call and kept until the program ends. Both benchmarks call get()
        // ahead of their timed loop, so the fill is not in the measured time, and the second one
        // reuses the same files.
        static Installation installation;
        return installation;
    }
};

TfrmPrincipal::Options optionsFor(const Installation &at)
{
    TfrmPrincipal::Options options;
    options.programFolder = at.folder.path();
    options.registryFile = at.registry;
    options.executable = at.folder.path() + QStringLiteral("/Kardomir");
    // A request to start another program does nothing, so no process is launched in the middle of
    // a measurement.
    options.startProgram = [](const QString &) {};
    return options;
}

DataModuleOptions moduleOptions(const Installation &at)
{
    DataModuleOptions options;
    options.programFolder = at.folder.path();
    options.accounts.firebirdUser = QStringLiteral("sysdba");
    return options;
}

// Gives each form named in the command table a plain empty dialog, so the main window finds its
// forms registered without the real ones being linked in.
void registerAll(kd::ui::FormRegistry &forms)
{
    QStringList names;
    for (const CommandDef &def : commandTable()) {
        // Commands with a null form name open nothing and are skipped. Several commands may open
        // the same form, so a name is taken only once.
        if (def.opens && !names.contains(QString::fromLatin1(def.opens)))
            names << QString::fromLatin1(def.opens);
    }
    for (const QString &name : names)
        forms.add(name, [](QWidget *owner) { return new QDialog(owner); });
}

// From the program's start (main window, data module) to the log-in window.
void BM_StartToLogin(benchmark::State &state)
{
    Installation &at = Installation::get();
    for (auto _ : state) {
        // Everything is made anew in each iteration, and its destruction is timed too. The window
        // is declared last and so destroyed first, while the module, the access object and the
        // registry it was given still exist.
        kd::ui::FormRegistry forms;
        registerAll(forms);
        InstantAccess access;
        // Must come before FormShow(): with the log-in refused, the run ends there and leaves out
        // the work that follows an accepted one.
        access.accept = false;
        Tfrmmodulo modulo;
        TfrmPrincipal window(forms, &access, optionsFor(at));
        window.FormCreate();
        modulo.DataModuleCreate(moduleOptions(at));
        window.setDataModule(&modulo);
        window.show();
        window.FormShow(); // the log-in is answered at once
        benchmark::DoNotOptimize(window.multiloja);
    }
}
BENCHMARK(BM_StartToLogin)->Unit(benchmark::kMillisecond);

// From an accepted log-in to the main window prepared and shown.
void BM_LoginToMainWindow(benchmark::State &state)
{
    // Window, module and log-in are set up once, outside the timing; the loop repeats only the
    // step after the log-in on that same window.
    Installation &at = Installation::get();
    kd::ui::FormRegistry forms;
    registerAll(forms);
    InstantAccess access;
    Tfrmmodulo modulo;
    TfrmPrincipal window(forms, &access, optionsFor(at));
    modulo.DataModuleCreate(moduleOptions(at));
    window.setDataModule(&modulo);
    window.resize(1280, 800);
    window.show();
    window.FormShow();
    for (auto _ : state) {
        window.LumbraAfterLogin();
        // Runs the events that the step left in the queue, such as layout and painting, so that
        // they count in the time.
        QCoreApplication::processEvents();
    }
    // Read after the loop, so the picture costs no measured time. The library may call this
    // function several times while it looks for an iteration count; the last call's picture then
    // remains.
    const QString shot = qEnvironmentVariable("KARDOMIR_SCREENSHOT");
    if (!shot.isEmpty()) {
        // The picture shows all eight tabs, the fuel-station one included.
        window.ribbon().setTabVisible(QStringLiteral("tb_posto"), true);
        // Lets the ribbon lay itself out with the added tab before the window is grabbed.
        QCoreApplication::processEvents();
        window.grab().save(shot);
    }
    window.hide();
}
BENCHMARK(BM_LoginToMainWindow)->Unit(benchmark::kMillisecond);

} // namespace

// A failure of the set-up or of a benchmark ends the bench with its one line.
int main(int argc, char **argv)
try {
    // Qt picks its platform when the application object is made, so this must come first. With a
    // display or a platform already given, the window is a real one there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Nothing here asks a question; an unexpected one is answered as Esc would.
    static kd::dialogs::ScriptedDialogs quiet;
    quiet.setFailureHandler([](const QString &) {});
    // The backend is handed over by address; the object is static and so outlives the locals of
    // main.
    kd::dialogs::setBackend(&quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
} catch (const std::exception &error) {
    // The locals of main are already destroyed in this handler, but its parameters are still in
    // scope, so argv can be used.
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
}
