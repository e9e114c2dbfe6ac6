#include "stock/documents/registerforms.h"

#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "stock/documents/tfrmbaixa_estoque.h"

namespace kd::stock {

void registerDocumentForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    if (!services.registerServices)
        return;
    frame::Tfrmmodulo &modulo = services.modulo;
    ui::RegisterServices &registerServices = *services.registerServices;
    forms.add(
        QStringLiteral("Tfrmbaixa_estoque"),
        [&modulo, &registerServices](QWidget *owner) {
            auto *form = new Tfrmbaixa_estoque(modulo, registerServices, owner);
            form->setAttribute(Qt::WA_DeleteOnClose);
            return form;
        },
        ui::FormRegistry::Kind::Register);
}

} // namespace kd::stock
