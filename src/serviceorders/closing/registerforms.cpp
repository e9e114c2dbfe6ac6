/*
 * Registers a factory that builds the closing window over an order form; the overload taking the
 * frame only wraps its log-in check and passes it to the other.
 */
#include "serviceorders/closing/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "serviceorders/closing/tfrmos_fechamento.h"
#include "serviceorders/order/tfrmos.h"

namespace kd::serviceorders {

void registerClosingForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // Captured for every later log-in, so the object behind it must outlive the registered
    // factory.
    frame::MainWindowAccess *access = &frame.access;
    registerClosingForms(forms, [access](const QString &funcao, int nivel) {
        return access->autentica(funcao, nivel);
    });
}

void registerClosingForms(ui::FormRegistry &forms,
                          std::function<bool(const QString &funcao, int nivel)> autentica)
{
    forms.add(QStringLiteral("Tfrmos_fechamento"), [autentica](QWidget *owner) -> QDialog * {
        // Only over the order form that is being closed.
        auto *order = qobject_cast<Tfrmos *>(owner);
        if (!order)
            return nullptr;
        OsClosingServices services;
        services.autentica = autentica;
        auto *window = new Tfrmos_fechamento(services, *order, owner);
        // The window deletes itself when closed; a caller must not use the pointer after that.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::serviceorders
