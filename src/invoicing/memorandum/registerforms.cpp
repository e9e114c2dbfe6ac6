/*
 * Registers a factory that builds the memorandum menu window, with its services, whenever that
 * class name is opened.
 */
#include "invoicing/memorandum/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "invoicing/memorandum/tfrmmemorando_menu.h"
#include "platform/ui/formregistry.h"

namespace kd::invoicing::memorandum {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The factory runs long after this function returns, so it copies these pointers; what they
    // point to must outlive the registry entry. showModal and today stay empty and fall back to
    // exec() and the current date.
    frame::Tfrmmodulo *modulo = &frame.modulo;
    frame::MainWindowAccess *access = &frame.access;
    ui::FormRegistry *registry = &forms;
    forms.add(Tfrmmemorando_menu::className(), [=](QWidget *owner) -> QDialog * {
        MemorandumServices services{*modulo, registry, [access](const QString &funcao, int nivel) {
                                        return access->autentica(funcao, nivel);
                                    }};
        auto *window = new Tfrmmemorando_menu(services, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::invoicing::memorandum
