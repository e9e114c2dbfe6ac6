/*
 * Registers a factory that builds the invoice list on request and hands it the shared data module,
 * the form registry and the main window's permission checks.
 */
#include "invoicing/list/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "invoicing/list/tfrmnotafiscal_menu.h"
#include "platform/ui/formregistry.h"

namespace kd::invoicing {

void registerListForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The factory runs after this call has returned, so it captures pointers by value; the objects
    // behind them must outlive the registration.
    frame::Tfrmmodulo *modulo = &frame.modulo;
    frame::MainWindowAccess *access = &frame.access;
    ui::FormRegistry *registry = &forms;
    forms.add(Tfrmnotafiscal_menu::className(), [=](QWidget *owner) -> QDialog * {
        InvoiceListServices services(*modulo, registry);
        services.autentica = [access](const QString &funcao, int nivel) {
            return access->autentica(funcao, nivel);
        };
        services.hasRight = [access](const QString &name) { return access->hasRight(name); };
        auto *window = new Tfrmnotafiscal_menu(std::move(services), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::invoicing
