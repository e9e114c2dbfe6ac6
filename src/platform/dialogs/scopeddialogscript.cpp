/*
 * Makes a script the active back-end for its own lifetime, with the shared failure handler if one
 * is set; nested scripts must end in reverse order.
 */
#include "platform/dialogs/scopeddialogscript.h"

namespace kd::dialogs {

namespace {
std::function<void(const QString &)> &defaultHandler()
{
    static std::function<void(const QString &)> handler;
    return handler;
}
} // namespace

ScopedDialogScript::ScopedDialogScript()
{
    if (defaultHandler())
        setFailureHandler(defaultHandler());
    m_previous = setBackend(this);
}

ScopedDialogScript::~ScopedDialogScript()
{
    // Restored first, so a dialog raised by the failure handler does not reach this ending script.
    setBackend(m_previous);
    for (const QString &problem : unusedAnswers())
        report(problem);
}

void ScopedDialogScript::setDefaultFailureHandler(std::function<void(const QString &)> handler)
{
    defaultHandler() = std::move(handler);
}

} // namespace kd::dialogs
