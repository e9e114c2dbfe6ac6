/*
 * Registers the two production windows by name, each with a factory that builds the window when it
 * is opened. The factories go on using the services and the registry after registration returns,
 * so both must outlive them. The register of expense kinds is added only when the register
 * services are there.
 */
#include "stock/production/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "stock/production/tfrmdespesa_industria.h"
#include "stock/production/tfrmindustrializacao.h"

namespace kd::stock {

void registerProductionForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    frame::MainWindowAccess *access = &services.access;
    frame::Tfrmmodulo *modulo = &services.modulo;
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrmindustrializacao"),
              [access, modulo, registry](QWidget *owner) -> QDialog * {
                  auto *window = new Tfrmindustrializacao(
                      *modulo,
                      [access](const QString &funcao, int nivel) {
                          return access->autentica(funcao, nivel);
                      },
                      registry, owner);
                  // The window deletes itself on closing, so whoever opened it must not use the
                  // pointer after that.
                  window->setAttribute(Qt::WA_DeleteOnClose);
                  return window;
              });
    if (!services.registerServices)
        return;
    ui::RegisterServices &registerServices = *services.registerServices;
    forms.add(
        QStringLiteral("Tfrmdespesa_industria"),
        [modulo, &registerServices](QWidget *owner) {
            auto *form = new Tfrmdespesa_industria(*modulo, registerServices, owner);
            form->setAttribute(Qt::WA_DeleteOnClose);
            return form;
        },
        ui::FormRegistry::Kind::Register);
}

} // namespace kd::stock
