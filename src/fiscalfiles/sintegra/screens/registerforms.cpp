/*
 * Registers the factory of the issuer window, which receives the data module, the registry, a
 * permission check and, when available, the services its reports need.
 */
#include "fiscalfiles/sintegra/screens/registerforms.h"

#include "fiscalfiles/sintegra/screens/tfrmsintegra_menu.h"
#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "registers/lookups/reportwindow.h"

namespace kd::fiscalfiles::sintegra::screens {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    frame::MainWindowAccess *access = &frame.access;
    frame::Tfrmmodulo *modulo = &frame.modulo;
    frame::UserLog *userLog = frame.userLog;
    frame::Permissions *permissions = frame.permissions;
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrmsintegra_menu"), [=](QWidget *owner) -> QDialog * {
        // The current user is asked for at each call, so the check follows a change of user while
        // the window is open.
        auto acesso = [access](const QString &funcao) {
            return access->acesso(access->currentUserCode(), funcao) != QLatin1String("NAO");
        };
        auto *window = new Tfrmsintegra_menu(*modulo, registry, acesso, nullptr, owner);
        // Report services need both the log and the permissions; if either pointer is null, the
        // window opens without them.
        if (userLog && permissions)
            window->adoptReportServices(
                std::make_unique<lookups::FrameReportServices>(*userLog, *permissions, *registry));
        // The window deletes itself on closing, so a caller must not use the pointer afterwards.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::fiscalfiles::sintegra::screens
