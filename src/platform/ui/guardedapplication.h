#pragma once

#include <QApplication>

namespace kd::ui {

// The program's application object. No exception passes its event loop: a kd::Error thrown
// by a handler (a click, a key, a queued call) is shown to the user with its own text, and
// anything else is logged and shown as an unexpected error; the event counts as handled and
// the loop goes on with the next one. The program (frame::runProgram) and the tests' Qt main
// both run on it, so a test sees what the user would.
class GuardedApplication final : public QApplication
{
public:
    // Shown for a fault that is not a kd::Error.
    static QString unexpectedErrorText();

    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace kd::ui
