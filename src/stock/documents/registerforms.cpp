/*
 * Puts two window factories into the form registry under their class names, the second one just
 * when register services exist. The factories run later, each time a form is opened, so they hold
 * addresses of the frame's objects and of the registry, all of which must outlive the
 * registrations.
 */
#include "stock/documents/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "stock/documents/tfrmbaixa_estoque.h"
#include "stock/documents/tfrminventario.h"

#include <QDate>

namespace kd::stock {

void registerDocumentForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    frame::MainWindowAccess *access = &services.access;
    frame::Tfrmmodulo *inventoryModulo = &services.modulo;
    forms.add(QStringLiteral("TfrmInventario"),
              [access, inventoryModulo](QWidget *owner) -> QDialog * {
                  // The date is taken inside the factory, so a window opened after midnight gets
                  // the new day.
                  auto *window = new TfrmInventario(
                      *inventoryModulo,
                      [access](const QString &funcao, int nivel) {
                          return access->autentica(funcao, nivel);
                      },
                      QDate::currentDate(), owner);
                  window->setAttribute(Qt::WA_DeleteOnClose);
                  return window;
              });
    // The write-off window needs the register services in its constructor, so without them it is
    // not registered at all.
    if (!services.registerServices)
        return;
    frame::Tfrmmodulo &modulo = services.modulo;
    ui::RegisterServices &registerServices = *services.registerServices;
    // The form gets the very registry it is stored in, to open its look-up windows by class name.
    ui::FormRegistry *lookUps = &forms;
    forms.add(
        QStringLiteral("Tfrmbaixa_estoque"),
        [&modulo, &registerServices, lookUps](QWidget *owner) {
            auto *form = new Tfrmbaixa_estoque(modulo, registerServices, owner);
            form->setForms(lookUps);
            form->setAttribute(Qt::WA_DeleteOnClose);
            return form;
        },
        ui::FormRegistry::Kind::Register);
}

} // namespace kd::stock
