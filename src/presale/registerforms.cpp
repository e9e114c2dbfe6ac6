/*
 * Registers a factory under the name "TfrmPrevenda", so the pre-sale list can be opened by name
 * through the form registry. Each call builds the closing services from the frame and hands them
 * to a new window.
 */
#include "presale/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "presale/tfrmprevenda.h"

namespace kd::presale {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    frame::MainWindowAccess *access = &frame.access;
    frame::Tfrmmodulo *modulo = &frame.modulo;
    ui::FormRegistry *registry = &forms;
    // The factory runs after this function has returned, so it captures copies of the pointers,
    // not references to locals. The frame's objects and the registry must outlive it.
    forms.add(QStringLiteral("TfrmPrevenda"), [=](QWidget *owner) -> QDialog * {
        sales::ClosingServices services{*modulo};
        services.autentica = [access](const QString &funcao, int nivel) {
            return access->autentica(funcao, nivel);
        };
        services.forms = registry;
        auto *window = new TfrmPrevenda(services, owner);
        // Qt deletes the window once it closes, so an opener must not use the pointer after that.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::presale
