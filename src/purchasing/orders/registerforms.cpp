/*
 * Registers a factory that builds the purchase-order window with services of its own, filled from
 * the frame: access check, user log, text log and program folder.
 */
#include "purchasing/orders/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "frame/textlog.h"
#include "frame/userlog.h"
#include "platform/os/paths.h"
#include "platform/ui/formregistry.h"
#include "purchasing/orders/tfrmproduto_pedido.h"

namespace kd::purchasing::orders {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The factory can run after this call has returned, so it keeps pointers by value; both
    // objects must outlive the registration.
    frame::FrameServices *services = &frame;
    ui::FormRegistry *registry = &forms;
    forms.add(Tfrmproduto_pedido::className(), [services, registry](QWidget *owner) -> QDialog * {
        OrderServices s(services->modulo);
        s.forms = registry;
        s.autentica = [services](const QString &funcao, int nivel) {
            return services->access.autentica(funcao, nivel);
        };
        s.userLog = [services](const QString &text, int kind) {
            // Tested when a line is logged, not at registration; a frame without a user log logs
            // nothing.
            if (services->userLog)
                services->userLog->logUC(text, kind);
        };
        s.textLog = [](const QString &text) {
            try {
                frame::TextLog().Logtxt(text);
            } catch (const frame::TextLogError &) {
                // A log that cannot be written must not stop the mail.
            }
        };
        s.programFolder = os::sDiretorioAplicacao();
        auto *window = new Tfrmproduto_pedido(s, owner);
        // The window frees itself on closing, so the caller must not use the pointer after that.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::purchasing::orders
