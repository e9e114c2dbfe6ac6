/*
 * Adds the label screen's factory to the form registry. The lambda keeps pointers to the module
 * and the registry, so both must outlive it; WA_DeleteOnClose frees each window when it closes.
 */
#include "devices/labels/screen/registerforms.h"

#include "devices/labels/screen/tfrmetiquetador.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"

namespace kd::devices {

void registerLabelForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    frame::Tfrmmodulo *modulo = &frame.modulo;
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrmetiquetador"), [modulo, registry](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmetiquetador(*modulo, registry, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::devices
