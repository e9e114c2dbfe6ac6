// Test main for executables that create widgets: one QApplication for the whole run, and a
// strict dialog back-end so that a message box nobody scripted fails the test at once
// instead of waiting for a click that never comes. Windows are guarded while they are
// destroyed, and an exception a handler throws is shown or logged without ending the run, as
// in the program.
#include "platform/dialogs/dialogbackend.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/dialogs/scripteddialogs.h"
#include "platform/ui/guardedapplication.h"
#include "platform/ui/teardownguard.h"

#include <gtest/gtest.h>

int main(int argc, char *argv[])
{
    kd::ui::GuardedApplication app(argc, argv);
    kd::ui::installTeardownGuard(app);
    ::testing::InitGoogleTest(&argc, argv);

    const auto failUnscripted = [](const QString &problem) {
        ADD_FAILURE() << problem.toStdString();
    };
    kd::dialogs::ScopedDialogScript::setDefaultFailureHandler(failUnscripted);
    static kd::dialogs::ScriptedDialogs strict;
    strict.setFailureHandler(failUnscripted);
    kd::dialogs::setBackend(&strict);

    return RUN_ALL_TESTS();
}
