/*
 * Registers a factory that builds a scale export window for the given owner and lets it delete
 * itself on close.
 */
#include "devices/scale/registerforms.h"

#include "devices/scale/tfrmbalanca.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"

namespace kd::devices {

void registerScaleForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The factory keeps bare pointers, so both objects must outlive it.
    frame::Tfrmmodulo *modulo = &frame.modulo;
    frame::UserLog *userLog = frame.userLog;
    forms.add(QStringLiteral("Tfrmbalanca"), [modulo, userLog](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmbalanca(*modulo, userLog, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::devices
