#pragma once

// A dialog script installed for the length of a scope: the previous back-end comes back
// when it ends, and problems still open then (unanswered dialogs, answers never used)
// go to the failure handler.
//
//     ScopedDialogScript script;
//     script.answer(Button::Yes);
//     runTheAction();
//     EXPECT_EQ(script.calls()[0].text, "Deseja continuar?");

#include "platform/dialogs/scripteddialogs.h"

namespace kd::dialogs {

class ScopedDialogScript : public ScriptedDialogs
{
public:
    ScopedDialogScript();
    ~ScopedDialogScript() override;

    ScopedDialogScript(const ScopedDialogScript &) = delete;
    ScopedDialogScript &operator=(const ScopedDialogScript &) = delete;

    // The handler for dialogs that cannot be answered, for scripts made from now on
    // (a test harness points it at its own failure report).
    static void setDefaultFailureHandler(std::function<void(const QString &)> handler);

private:
    DialogBackend *m_previous = nullptr;
};

} // namespace kd::dialogs
