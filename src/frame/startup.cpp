#include "frame/startup.h"

#include "frame/commands.h"
#include "frame/cript.h"
#include "frame/datamodule.h"
#include "frame/permissions.h"
#include "frame/portuguese.h"
#include "frame/registerservices.h"
#include "frame/textlog.h"
#include "frame/tfrmprincipal.h"
#include "frame/userlog.h"
#include "platform/access/accesscontrol.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/os/terminationsignals.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/guardedapplication.h"
#include "platform/ui/teardownguard.h"

#include <QApplication>
#include <QStringList>

#include <optional>

namespace kd::frame {

namespace {

const QString kTitle = QStringLiteral("Varentis Sistemas");

} // namespace

int runProgram(int argc, char **argv, const ProgramParts &parts)
{
    // A road test runs the whole start inside its own application object (the tests' main
    // makes it a guarded one too).
    std::optional<ui::GuardedApplication> ownApp;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        portugueseEnvironment();
        ownApp.emplace(argc, argv);
    }
    QApplication &app = *qApp;
    ui::installTeardownGuard(app);
    // Qt's own dialogs (file chooser, standard buttons) speak the shop's language.
    const QtPortuguese portuguese;
    QApplication::setApplicationName(kTitle);
    QApplication::setApplicationDisplayName(kTitle);
    const TextLogWarnings textLog;

    // The data module object holds the connections the access control works on; it reads
    // nothing until DataModuleCreate, after the main window's creation.
    Tfrmmodulo modulo;
    Tfrmmodulo::setCurrent(&modulo);
    std::unique_ptr<access::AccessControl> control;
    std::unique_ptr<MainWindowAccess> access;
    std::unique_ptr<UserLog> userLog;
    std::unique_ptr<FrameRegisterServices> registerServices;
    Permissions *permissions = nullptr;
    if (parts.makeAccess) {
        access = parts.makeAccess(modulo);
    } else {
        access::AccessSettings accessSettings;
        // The checkouts check their operators against the shared scrambled form.
        accessSettings.outsideCopy = [](const QString &password) {
            return Cript::fromSettings(os::programPath(QStringLiteral("ini/com.ini")))
                .scramble(password);
        };
        control = std::make_unique<access::AccessControl>(modulo.Conexao, accessSettings);
        TfrmsenhaSetup setup;
        setup.comIniPath = os::programPath(QStringLiteral("ini/com.ini"));
        setup.markerPath = Tfrmsenha::defaultMarkerPath();
        setup.schemaUpdate = [&modulo] { modulo.atualizaEstrutura(); };
        setup.global = &modulo.Global;
        setup.conexao = &modulo.Conexao;
        setup.reopenBranches = [&modulo] {
            modulo.qrFilial->close();
            modulo.qrFilial->open();
        };
        auto lumbra = std::make_unique<LumbraAccess>(*control, setup);
        permissions = &lumbra->permissions();
        userLog = std::make_unique<UserLog>(*control);
        registerServices = std::make_unique<FrameRegisterServices>(modulo, *permissions, *userLog,
                                                                   *control);
        access = std::move(lumbra);
    }

    ui::FormRegistry forms;
    // Registered windows keep a reference to it: it lives as long as the program runs.
    FrameServices services{modulo,      *access,       control.get(),
                           permissions, userLog.get(), registerServices.get()};
    try {
        if (parts.registerForms)
            parts.registerForms(forms, services);
    } catch (const kd::Error &error) {
        dialogs::error(kTitle, error.text());
        return 1;
    }
    if (control) {
        control->setControlCatalogue(
            [&forms](access::AccessControl &rights) { learnRegisterControls(forms, rights); });
    }

    TfrmPrincipal::Options windowOptions;
    QWidget *windowHandle = nullptr;
    if (parts.copyFromServer) {
        windowOptions.copyFromServer = [&parts, &windowHandle](const QString &host) {
            parts.copyFromServer(windowHandle, host);
        };
    }
    if (parts.runUpdater)
        windowOptions.runUpdater = [&parts, &windowHandle] { parts.runUpdater(windowHandle); };
    windowOptions.autenticaCaixa = [&services](QWidget *owner, const QString &funcao, int nivel) {
        return services.autentica_caixa && services.autentica_caixa(owner, funcao, nivel);
    };
    TfrmPrincipal window(forms, access.get(), windowOptions);
    windowHandle = &window;
    window.setWindowTitle(kTitle);
    if (window.FormCreate())
        return 0;
    QCoreApplication::processEvents();

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    DataModuleOptions options;
    options.arguments = arguments;
    try {
        const StartupResult result = modulo.DataModuleCreate(options);
        if (result.endProgram)
            return result.exitCode;
    } catch (const kd::Error &error) {
        dialogs::error(kTitle, error.text());
        return 1;
    }
    // A shutdown's SIGTERM (or a terminal's Ctrl-C) ends the event loop, so the log-on is
    // closed and the database detached as on leaving by the menu. Set once the database is
    // attached: the database library takes both signals at its first attach.
    os::quitOnTerminationSignals();
    if (control) {
        try {
            // The first start creates the administrator and says so once.
            const QString initial = control->initialise();
            if (!initial.isEmpty())
                dialogs::information(kTitle, initial);
        } catch (const kd::Error &error) {
            dialogs::error(kTitle, error.text());
            return 1;
        }
        try {
            control->clearStaleLogons();
        } catch (const kd::Error &error) {
            // Rows of sessions that ended without a log-off only fill the list of who is in.
            dialogs::error(kTitle, error.text());
        }
    }
    if (control) {
        // The acting user of the audit rows and the registers' "Usuário:" is whoever logged
        // in last: the start-up log-in and each change of user.
        QObject::connect(
            control.get(), &access::AccessControl::afterLogin, &app, [&modulo, &control] {
                modulo.codigo_usuario = Tfrmmodulo::userCode(control->currentUser().id);
            });
        QObject::connect(control.get(), &access::AccessControl::loggedOff, &app,
                         [&modulo](int) { modulo.codigo_usuario.clear(); });
    }
    window.setDataModule(&modulo);
    modulo.setOnSessionRestored([&window, &control] {
        if (control)
            control->refreshCurrentUser();
        window.sessionRestored();
    });
    if (!modulo.caption().isEmpty())
        window.setWindowTitle(modulo.caption());

    QObject::connect(
        &window, &TfrmPrincipal::endProgramRequested, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    window.showMaximized();
    try {
        if (!window.FormShow())
            return 0;
    } catch (const kd::Error &error) {
        dialogs::error(kTitle, error.text());
        return 1;
    }
    // The fuel station's automation out of reach stops only its own windows: said once here.
    if (!modulo.fuelStationProblem().isEmpty())
        dialogs::message(dialogs::Icon::Warning, kTitle, modulo.fuelStationProblem());
    // A signal taken in a dialog of the start ended only that dialog's loop.
    const int exitCode = os::terminationSignalTaken() ? 0 : app.exec();
    if (control) {
        try {
            // The log-on ends with the program.
            control->logOff();
        } catch (const kd::Error &) {
            // Cleared at this workstation's next start.
        }
    }
    return exitCode;
}

} // namespace kd::frame
