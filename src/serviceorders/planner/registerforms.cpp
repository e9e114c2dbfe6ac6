/*
 * Registers the planner window under its class name with a factory that, on each call, builds a
 * fresh planner from the frame's data module, log-in callbacks and the same form registry.
 */
#include "serviceorders/planner/registerforms.h"

#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "serviceorders/planner/tfrmagendav2.h"

namespace kd::serviceorders {

void registerPlannerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The factory keeps these pointers, so the frame services and the registry must outlive the
    // registration.
    frame::FrameServices *services = &frame;
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrmagendav2"), [services, registry](QWidget *owner) -> QDialog * {
        PlannerServices planner{services->modulo};
        planner.forms = registry;
        frame::MainWindowAccess *access = &services->access;
        planner.autentica = [access](const QString &funcao, int nivel) {
            return access->autentica(funcao, nivel);
        };
        planner.autenticaCaixa = [services](QWidget *w, const QString &funcao, int nivel) {
            return services->autentica_caixa && services->autentica_caixa(w, funcao, nivel);
        };
        auto *window = new Tfrmagendav2(planner, owner);
        // Closing deletes the window, so a caller must not keep its pointer.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::serviceorders
