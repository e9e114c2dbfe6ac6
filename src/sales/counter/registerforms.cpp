#include "sales/counter/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "sales/counter/tfrmvenda_inicio.h"

namespace kd::sales {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    frame::MainWindowAccess *access = &frame.access;
    frame::Tfrmmodulo *modulo = &frame.modulo;
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrmvenda_inicio"), [=](QWidget *owner) -> QDialog * {
        CounterServices services{*modulo};
        services.autentica = [access](const QString &funcao, int nivel) {
            return access->autentica(funcao, nivel);
        };
        services.acesso = [access](const QString &usuario, const QString &funcao) {
            return access->acesso(usuario, funcao);
        };
        services.forms = registry;
        auto *window = new Tfrmvenda_inicio(std::move(services), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::sales
