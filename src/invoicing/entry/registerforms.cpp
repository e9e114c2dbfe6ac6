#include "invoicing/entry/registerforms.h"

#include "frame/startup.h"
#include "invoicing/entry/tfrm_nfe_incluir.h"
#include "platform/ui/formregistry.h"

namespace kd::invoicing {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    frame::Tfrmmodulo *modulo = &frame.modulo;
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrm_nfe_incluir"), [=](QWidget *owner) -> QDialog * {
        auto *window = new Tfrm_nfe_incluir(NfeEntryServices{*modulo, registry, {}, {}}, {},
                                            owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::invoicing
