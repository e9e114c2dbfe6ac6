/*
 * Registers a factory for each of the two closing windows under the class names the sale form
 * gives. Each factory builds a fresh set of services when its window is opened and ties the window
 * to the sale form that owns it.
 */
#include "sales/closing/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "sales/closing/exchangeclosing.h"
#include "sales/closing/tfrmvenda_fechamento.h"
#include "sales/counter/tfrmvenda.h"

namespace kd::sales {

void registerClosingForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The factories outlive this call, so they capture these pointers by value and not the
    // parameters. The objects pointed to must live as long as the factories can be called.
    frame::MainWindowAccess *access = &frame.access;
    frame::Tfrmmodulo *modulo = &frame.modulo;
    ui::FormRegistry *registry = &forms;
    auto services = [=] {
        ClosingServices s{*modulo};
        s.autentica = [access](const QString &funcao, int nivel) {
            return access->autentica(funcao, nivel);
        };
        s.forms = registry;
        return s;
    };
    forms.add(Tfrmvenda::closingForm(), [=](QWidget *owner) -> QDialog * {
        auto *sale = qobject_cast<Tfrmvenda *>(owner);
        // A closing cannot work without its sale form; a null owner or one of another class yields
        // no window.
        if (!sale)
            return nullptr;
        return new Tfrmvenda_fechamento(services(), *sale, owner);
    });
    forms.add(Tfrmvenda::specialClosingForm(), [=](QWidget *owner) -> QDialog * {
        auto *sale = qobject_cast<Tfrmvenda *>(owner);
        if (!sale)
            return nullptr;
        return new Tfrmvenda_fechamento_especial(services(), *sale, owner);
    });
}

} // namespace kd::sales
