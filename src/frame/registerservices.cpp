/*
 * Passes the register windows' requests on to the data module, the prompts, the user log and the
 * access control, and fills the rights catalogue at one go from windows built only for that. The
 * services object owns none of the four objects it refers to, so they must outlive it. A control
 * enters the catalogue either when a window registers it or through the sweep over the form
 * registry.
 */
#include "frame/registerservices.h"

#include "frame/datamodule.h"
#include "frame/permissions.h"
#include "frame/userlog.h"
#include "platform/access/accesscontrol.h"
#include "platform/ui/formregistry.h"

#include <QDialog>

#include <memory>

namespace kd::frame {

FrameRegisterServices::FrameRegisterServices(Tfrmmodulo &modulo, Permissions &permissions,
                                             UserLog &userLog, access::AccessControl &access)
    : m_modulo(modulo)
    , m_permissions(permissions)
    , m_userLog(userLog)
    , m_access(access)
{
}

bool FrameRegisterServices::authorise(const QString &text, int level)
{
    return m_permissions.autentica(text, level);
}

void FrameRegisterServices::writeUserLog(const QString &text, int kind)
{
    m_userLog.logUC(text, kind);
}

void FrameRegisterServices::writeAudit(const QString &table, const QString &history,
                                       const QString &function, const QString &record)
{
    // The user is read at each call, so the row goes to whoever codigo_usuario names at that
    // moment.
    m_modulo.log(m_modulo.codigo_usuario, table, history, function, record);
}

QString FrameRegisterServices::takeCode(const QString &counter)
{
    return m_modulo.codifica(counter);
}

bool FrameRegisterServices::giveCodeBack(const QString &counter, const QString &code)
{
    return m_modulo.devolveCodigo(counter, code);
}

bool FrameRegisterServices::registerControl(const QString &group, const QString &name,
                                            const QString &caption)
{
    // Registered before the right is asked, so a control met for the first time is already known
    // to the access control when the current user's right is looked up.
    m_access.registerControl(group, name, caption);
    const int user = m_access.currentUser().id;
    return m_access.hasControlRight(user, group, name);
}

void learnRegisterControls(const ui::FormRegistry &forms, access::AccessControl &access)
{
    for (const QString &className : forms.registerClassNames()) {
        std::unique_ptr<QDialog> form;
        try {
            // Created without a parent, so this pointer is the only owner and frees the window at
            // the end of each round.
            form.reset(forms.create(className, nullptr));
        } catch (const std::exception &) {
            // A window that cannot be built here is learnt when it is first opened.
            continue;
        }
        // Skips dialogs that are not register windows, and a null form too, since qobject_cast
        // answers null for null.
        const auto *window = qobject_cast<const ui::RegisterWindow *>(form.get());
        if (!window)
            continue;
        for (const ui::RegisterWindow::Control &control : window->controlCatalogue())
            access.registerControl(window->accessGroup(), control.name, control.caption);
    }
}

} // namespace kd::frame
