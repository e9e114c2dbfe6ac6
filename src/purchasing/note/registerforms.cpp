/*
 * Puts the note list window into the form registry and prepares what it needs to work. The factory
 * that registerForms leaves there runs at each opening: it builds a new set of services from the
 * frame, lets extend add to it, and hands the result to the new window.
 */
#include "purchasing/note/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/registerwindow.h"
#include "purchasing/note/purchaseservices.h"
#include "purchasing/note/tfrmcompra_menu.h"

namespace kd::purchasing {

PurchaseServices purchaseServices(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    PurchaseServices s(frame.modulo);
    frame::MainWindowAccess *access = &frame.access;
    s.autentica = [access](const QString &funcao, int nivel) {
        return access->autentica(funcao, nivel);
    };
    s.forms = &forms;
    if (ui::RegisterServices *registers = frame.registerServices) {
        s.registerControl = [registers](const QString &group, const QString &name,
                                        const QString &caption) {
            return registers->registerControl(group, name, caption);
        };
    }
    return s;
}

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame,
                   std::function<void(PurchaseServices &)> extend)
{
    ui::FormRegistry *registry = &forms;
    // The factory is called long after this function has returned, so the registry and the frame
    // services must outlive the registration.
    frame::FrameServices *services = &frame;
    forms.add(Tfrmcompra_menu::className(),
              [registry, services, extend](QWidget *owner) -> QDialog * {
                  PurchaseServices s = purchaseServices(*registry, *services);
                  if (extend)
                      extend(s);
                  auto *window = new Tfrmcompra_menu(s, owner);
                  // The window is deleted when it closes, so the pointer returned here must not be
                  // used after that.
                  window->setAttribute(Qt::WA_DeleteOnClose);
                  return window;
              });
}

} // namespace kd::purchasing
