#pragma once

// The program body: the application, the form registry filled by every subsystem, the
// main window, the data module, the log-in and the message loop, in that order.

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace kd::access {
class AccessControl;
} // namespace kd::access

namespace kd::ui {
class FormRegistry;
class RegisterServices;
} // namespace kd::ui

namespace kd::frame {

class MainWindowAccess;
class Permissions;
class Tfrmmodulo;
class UserLog;

// What the windows of the subsystems get from the frame when they are registered. The
// pointers are null when a replaced access control (ProgramParts::makeAccess) has none.
struct FrameServices
{
    Tfrmmodulo &modulo;
    MainWindowAccess &access;
    access::AccessControl *control = nullptr;
    Permissions *permissions = nullptr;
    UserLog *userLog = nullptr;
    ui::RegisterServices *registerServices = nullptr;
    // autentica_caixa: the cash-register log-in (funcao, nivel), which lives in treasury
    // above the frame and is filled when treasury registers its windows. True when a
    // register was accepted: qrcaixa_operador then stands on it. Empty: none is accepted.
    std::function<bool(QWidget *owner, const QString &funcao, int nivel)> autentica_caixa = {};
};

struct ProgramParts
{
    // Each subsystem's registerForms(FormRegistry &), called once at start-up with the
    // access control that windows ask for authorisations. A window class registered twice
    // stops the start with a message naming it.
    std::function<void(ui::FormRegistry &, FrameServices &)> registerForms;
    // The access control over the data module's main connection (not yet open when
    // called: it is opened by the data module later). Empty: the program's own access
    // control (LumbraAccess over kd::access::AccessControl and the log-in window).
    std::function<std::unique_ptr<MainWindowAccess>(Tfrmmodulo &)> makeAccess;
    // The self-update windows, which live above the frame: the copy of a newer executable
    // from the server share, and the updater for a mandatory version. Empty: not offered.
    std::function<void(QWidget *mainWindow, const QString &serverHost)> copyFromServer;
    std::function<void(QWidget *mainWindow)> runUpdater;
};

// Runs the program and answers its exit code: 0 after "-compara", after a cancelled
// log-in and after the confirmed close; 1 when the start-up failed.
int runProgram(int argc, char **argv, const ProgramParts &parts = {});

} // namespace kd::frame
