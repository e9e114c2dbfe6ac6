/*
 * Registers two factories that build the sale start window and the auto-parts search by class
 * name, each time with the owner given by the caller.
 */
#include "sales/counter/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "sales/counter/tfrmloc_venda_produto_auto.h"
#include "sales/counter/tfrmvenda_inicio.h"

namespace kd::sales {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The factories run long after this function has returned, so they copy these pointers. The
    // objects behind them must live as long as the registry can create windows.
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
        // Hands the registry on, so the sale's windows can open others by name.
        services.forms = registry;
        auto *window = new Tfrmvenda_inicio(std::move(services), owner);
        // The window deletes itself on closing; callers must not use the pointer afterwards.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // The auto-parts search of a "PECAS" shop, opened by the quote's item entry with the
    // typed text in its owner's "produto_loc".
    forms.add(QStringLiteral("Tfrmloc_venda_produto_auto"), [=](QWidget *owner) -> QDialog * {
        const QString typed = owner ? owner->property("produto_loc").toString() : QString();
        auto *window = new Tfrmloc_venda_produto_auto(*modulo, typed, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::sales
