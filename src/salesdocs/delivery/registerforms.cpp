/*
 * Registers a factory that builds a Tfrmentrega under its class name, with the user log and the
 * rights check passed in as callbacks when they exist.
 */
#include "salesdocs/delivery/registerforms.h"

#include "frame/startup.h"
#include "frame/userlog.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/registerwindow.h"
#include "salesdocs/delivery/tfrmentrega.h"

namespace kd::salesdocs {

void registerDeliveryForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The factory keeps this pointer and reads it whenever a window is made, so the FrameServices
    // must outlive the registration, and a service set later is still picked up.
    frame::FrameServices *services = &frame;
    forms.add(Tfrmentrega::className(), [services](QWidget *owner) -> QDialog * {
        Tfrmentrega::Services s;
        if (frame::UserLog *userLog = services->userLog)
            s.logUC = [userLog](const QString &text, int kind) { userLog->logUC(text, kind); };
        if (ui::RegisterServices *registers = services->registerServices)
            s.registerControl = [registers](const QString &group, const QString &name,
                                            const QString &caption) {
                return registers->registerControl(group, name, caption);
            };
        auto *window = new Tfrmentrega(services->modulo, std::move(s), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::salesdocs
