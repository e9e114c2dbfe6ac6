/*
 * Holds the pointer that decides which back-end answers the dialogs. backend() reads it on each
 * call, so a switch made by setBackend() takes effect from the next dialog on.
 */
#include "platform/dialogs/dialogbackend.h"

#include "platform/dialogs/qtdialogbackend.h"

namespace kd::dialogs {

namespace {
// Null stands for the Qt back-end. The pointer does not own its target, so an installed back-end
// must stay alive until it is replaced.
DialogBackend *s_current = nullptr;

DialogBackend &qtBackend()
{
    // Built at the first call that finds nothing installed, so a run that installs its own
    // back-end beforehand does not construct this one.
    static QtDialogBackend backend;
    return backend;
}
} // namespace

DialogBackend::~DialogBackend() = default;

DialogBackend &backend()
{
    return s_current ? *s_current : qtBackend();
}

DialogBackend *setBackend(DialogBackend *backend)
{
    DialogBackend *previous = s_current;
    s_current = backend;
    // Null when the Qt back-end was in use; handing the answer back to setBackend() restores the
    // earlier state either way.
    return previous;
}

} // namespace kd::dialogs
