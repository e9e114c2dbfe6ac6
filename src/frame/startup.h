#pragma once

// The program body: the application, the form registry filled by every subsystem, the
// main window, the data module, the log-in and the message loop, in that order.

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace kd::ui {
class FormRegistry;
}

namespace kd::frame {

class MainWindowAccess;
class Tfrmmodulo;

struct ProgramParts
{
    // Each subsystem's registerForms(FormRegistry &), called once at start-up. A window
    // class registered twice stops the start with a message naming it.
    std::function<void(ui::FormRegistry &)> registerForms;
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
