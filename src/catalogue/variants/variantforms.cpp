/*
 * Adds three product registers to the form registry as factories keyed by class name. No window is
 * built here: a factory creates its window later, from the frame's module and register services,
 * and passes the registry on to it.
 */
#include "catalogue/variants/variantforms.h"

#include "catalogue/variants/tfrmproduto_auto.h"
#include "catalogue/variants/tfrmproduto_farma.h"
#include "catalogue/variants/tfrmproduto_ligth.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"

namespace kd::catalogue {

void registerVariantForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    // Capturing a reference with [=] would copy the object, so the factories capture pointers.
    // registerServices is read once, here: if it is null now, the factories return null even if it
    // is set later.
    frame::Tfrmmodulo *modulo = &services.modulo;
    ui::FormRegistry *registry = &forms;
    ui::RegisterServices *registers = services.registerServices;
    forms.add(
        QStringLiteral("Tfrmproduto_ligth"),
        [=](QWidget *owner) -> QDialog * {
            if (!registers)
                return nullptr;
            auto *window = new Tfrmproduto_ligth(*modulo, *registers, registry, owner);
            // The window deletes itself on closing, so a pointer to it must not be used after
            // that.
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        },
        ui::FormRegistry::Kind::Register);
    forms.add(
        QStringLiteral("Tfrmproduto_auto"),
        [=](QWidget *owner) -> QDialog * {
            if (!registers)
                return nullptr;
            auto *window = new Tfrmproduto_auto(*modulo, *registers, registry, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        },
        ui::FormRegistry::Kind::Register);
    forms.add(
        QStringLiteral("Tfrmproduto_farma"),
        [=](QWidget *owner) -> QDialog * {
            if (!registers)
                return nullptr;
            auto *window = new Tfrmproduto_farma(*modulo, *registers, registry, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        },
        ui::FormRegistry::Kind::Register);
}

} // namespace kd::catalogue
