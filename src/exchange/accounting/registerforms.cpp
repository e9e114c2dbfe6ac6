/*
 * Registers a factory for the accounting export window under the name "Tfrmexporta". The factory
 * keeps the addresses of the module and the registry, so both must outlive it, and a window
 * deletes itself once closed.
 */
#include "exchange/accounting/registerforms.h"

#include "exchange/accounting/tfrmexporta.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"

namespace kd::exchange::accounting {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    frame::Tfrmmodulo *modulo = &frame.modulo;
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrmexporta"), [=](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmexporta(*modulo, registry, Tfrmexporta::Services(), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::exchange::accounting
