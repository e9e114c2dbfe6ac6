/*
 * Registers the factory that builds the service-order list on demand, wrapping the frame's access
 * check, cash log-in and user log in callbacks that look the services up at the time of the call,
 * so the frame and the registry must outlive the factory and its windows.
 */
#include "serviceorders/list/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "frame/userlog.h"
#include "platform/ui/formregistry.h"
#include "serviceorders/list/tfrmos_menu.h"

namespace kd::serviceorders {

void registerListForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    frame::FrameServices *services = &frame;
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("TfrmOs_menu"), [services, registry](QWidget *owner) -> QDialog * {
        OsListServices list{services->modulo};
        list.forms = registry;
        list.autentica = [services](const QString &funcao, int nivel) {
            return services->access.autentica(funcao, nivel);
        };
        list.autenticaCaixa = [services](QWidget *w, const QString &funcao, int nivel) {
            // Without a cash log-in the answer is false, so what asks for it is refused.
            return services->autentica_caixa && services->autentica_caixa(w, funcao, nivel);
        };
        list.userLog = [services](const QString &text, int kind) {
            if (services->userLog)
                services->userLog->logUC(text, kind);
        };
        auto *window = new TfrmOs_menu(list, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::serviceorders
