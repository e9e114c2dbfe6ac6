#include "quotes/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "quotes/tfrmorcamento.h"

namespace kd::quotes {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    frame::MainWindowAccess *access = &frame.access;
    frame::Tfrmmodulo *modulo = &frame.modulo;
    ui::FormRegistry *registry = &forms;
    auto services = [=] {
        QuoteServices s(*modulo);
        s.autentica = [access](const QString &funcao, int nivel) {
            return access->autentica(funcao, nivel);
        };
        s.forms = registry;
        return s;
    };
    if (ui::RegisterServices *registers = frame.registerServices) {
        forms.add(QStringLiteral("TfrmOrcamento"), [=](QWidget *owner) -> QDialog * {
            auto *window = new TfrmOrcamento(services(), *registers, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
    }
}

} // namespace kd::quotes
