/*
 * Registers a factory with the form registry, so the generation window is built only when its form
 * is requested.
 */
#include "fiscalfiles/sintegra/registerforms.h"

#include "fiscalfiles/sintegra/tfrmsintegra_gerar.h"
#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"

namespace kd::fiscalfiles::sintegra {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The factory runs after this function has returned, so it captures pointers by value; the
    // objects behind them must still exist then.
    frame::MainWindowAccess *access = &frame.access;
    frame::Tfrmmodulo *modulo = &frame.modulo;
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrmsintegra_gerar"), [=](QWidget *owner) -> QDialog * {
        // The user code is read at each check, and only the answer "NAO" denies access.
        auto acesso = [access](const QString &funcao) {
            return access->acesso(access->currentUserCode(), funcao) != QLatin1String("NAO");
        };
        auto *window = new Tfrmsintegra_gerar(*modulo, registry, acesso, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::fiscalfiles::sintegra
