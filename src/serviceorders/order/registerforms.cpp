/*
 * Registers the order window under its form name: each opening runs the lambda, which gathers the
 * form's services and gives newOrderWindow a builder that takes over the working set.
 */
#include "serviceorders/order/registerforms.h"

#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "serviceorders/order/osformparts.h"
#include "serviceorders/order/tfrmos.h"

#include <QDialog>

namespace kd::serviceorders {

void registerOrderForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // Captured as pointers because the lambda outlives this call; the objects behind them must
    // outlive the registration.
    frame::Tfrmmodulo *modulo = &frame.modulo;
    ui::FormRegistry *registry = &forms;
    frame::FrameServices *services = &frame;
    forms.add(QStringLiteral("Tfrmos"), [modulo, registry, services](QWidget *owner) -> QDialog * {
        OsFormServices formServices{*modulo};
        formServices.forms = registry;
        // With no autentica_caixa set, the answer is false.
        formServices.autenticaCaixa = [services](QWidget *w, const QString &funcao, int nivel) {
            return services->autentica_caixa && services->autentica_caixa(w, funcao, nivel);
        };
        return newOrderWindow(*modulo, [&](std::unique_ptr<OsWorkingSet> set) {
            return new Tfrmos(formServices, std::move(set), owner);
        });
    });
}

} // namespace kd::serviceorders
