// A new shop's first start: from the program's start on a folder whose database does not yet
// exist (the file made and given the whole catalogue, the municipalities list loaded) to the
// log-in window.
#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/tfrmprincipal.h"
#include "platform/dialogs/dialogbackend.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/os/registry.h"
#include "platform/ui/formregistry.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

namespace {

using namespace kd::frame;

// Installation lays out a program folder and a registry file while the clock is stopped; the timed
// part then creates the data module and the main window, opens the one, hands it to the other and
// shows the window. RefusedLogin answers the window's access calls, and the login it refuses ends
// the start. main installs scripted dialogs before the run. Each iteration has its own folder,
// which is deleted once the window and the module are gone.
const QString kTerminalKey = QStringLiteral("\\Software\\Varentis\\Kardomir\\Terminal");

// The log-in window is where the first start ends: it is refused at once.
class RefusedLogin : public MainWindowAccess
{
public:
    bool login(QWidget *) override { return false; }
    bool isLoggedIn() const override { return false; }
    QString currentLogin() const override { return {}; }
    QString currentUserCode() const override { return {}; }
    bool hasRight(const QString &) const override { return true; }
    void registerActions(const QList<QStringList> &) override {}
    void userManagement(QWidget *) override {}
    void changePassword(QWidget *) override {}
    void logoff() override {}
    bool autentica(const QString &, int) override { return true; }
    QString acesso(const QString &, const QString &) override { return QStringLiteral("SIM"); }
};

// A program folder as the installation leaves it: settings and the municipalities list, no
// database.
struct Installation
{
    // Initialised before the constructor's body, which builds every other path from it. The folder
    // is deleted together with the Installation.
    QTemporaryDir folder{kd::testing::programFolderBase(24) + QStringLiteral("/kfs-XXXXXX")};
    QString database;
    QString registry;

    explicit Installation(int n)
    {
        // Both folders are made first, because neither QFile::copy nor QFile::open creates a
        // missing one.
        QDir(folder.path()).mkpath(QStringLiteral("ini"));
        QDir(folder.path()).mkpath(QStringLiteral("dados"));
        QFile::copy(QStringLiteral(KARDOMIR_RUNTIME_DIR "/dados/municipios-ibge.tsv"),
                    folder.path() + QStringLiteral("/dados/municipios-ibge.tsv"));
        // Only the path is formed here, BASE1.fdb for the first iteration; no file is created,
        // which is what makes this a first start.
        database = folder.path() + QStringLiteral("/BASE%1.fdb").arg(n);
        QFile ini(folder.path() + QStringLiteral("/ini/com.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(("999-001 " + database + "\r\n").toLocal8Bit());
        ini.close();
        registry = folder.path() + QStringLiteral("/registry.ini");
        // Stores 001, the same digits that end 999-001 in com.ini.
        kd::os::Registry(registry).writeString(kTerminalKey, kTerminalKey, QStringLiteral("001"));
    }
};

void BM_FirstStartToLogin(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto at = std::make_unique<Installation>(++n);
        // Set before the module and the window are created, so that both start with this
        // iteration's folder in the environment.
        qputenv("KARDOMIR_HOME", at->folder.path().toLocal8Bit());
        kd::ui::FormRegistry forms;
        RefusedLogin access;
        TfrmPrincipal::Options options;
        options.programFolder = at->folder.path();
        options.registryFile = at->registry;
        options.executable = at->folder.path() + QStringLiteral("/Kardomir");
        // Does nothing, so a request to start another program launches none during the
        // measurement.
        options.startProgram = [](const QString &) {};
        DataModuleOptions moduleOptions;
        moduleOptions.programFolder = at->folder.path();
        moduleOptions.accounts.firebirdUser = QStringLiteral("sysdba");
        state.ResumeTiming();
        {
            // The inner block ends after the clock is stopped, so destroying the window and the
            // module is not timed, and it ends before the folder is deleted. The module is
            // declared first and therefore destroyed last, since the window was given a pointer to
            // it.
            Tfrmmodulo modulo;
            TfrmPrincipal window(forms, &access, options);
            window.FormCreate();
            // Opening the module can ask for the program to end; the run is then reported as an
            // error, not as a very short time.
            if (modulo.DataModuleCreate(moduleOptions).endProgram) {
                state.SkipWithError("the first start ended the program");
                break;
            }
            window.setDataModule(&modulo);
            window.show();
            window.FormShow();
            benchmark::DoNotOptimize(window.multiloja);
            window.hide();
            state.PauseTiming();
        }
        // Deletes the folder with the database made in it, still off the clock.
        at.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstStartToLogin)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform when QApplication is constructed, so this must come first. The
    // offscreen platform is taken only if neither a platform nor a display is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Nothing here should ask; an unexpected question is answered as Esc would.
    static kd::dialogs::ScriptedDialogs quiet;
    quiet.setFailureHandler([](const QString &) {});
    kd::dialogs::setBackend(&quiet);
    benchmark::Initialize(&argc, argv);
    // An exception out of a benchmark ends in a message and exit code 1.
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_firststart: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
