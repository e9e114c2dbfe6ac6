/*
 * Gives the form registry a factory for each quote window under its class name, so that other
 * parts of the program can open them without knowing their classes. The factories keep pointers to
 * the data module, the access object and the registry, which must therefore outlive them.
 */
#include "quotes/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "quotes/tfrmhistorico.h"
#include "quotes/tfrmorcamento.h"
#include "quotes/tfrmorcamento_abrir.h"
#include "quotes/tfrmorcamento_localizar.h"

namespace kd::quotes {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The lambdas capture by value, and that would copy the object behind a reference; a pointer
    // is copied instead and still leads to the shared object.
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
    // The look-ups of the quote window, by class name: the counter sale's quote import opens
    // the search too.
    forms.add(QStringLiteral("TfrmOrcamento_localizar"), [=](QWidget *owner) -> QDialog * {
        auto *window = new TfrmOrcamento_localizar(*modulo, owner);
        // No factory keeps its window, so it frees itself when closed.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("TfrmOrcamento_Abrir"), [=](QWidget *owner) -> QDialog * {
        auto *window = new TfrmOrcamento_Abrir(*modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("TfrmHistorico"), [=](QWidget *owner) -> QDialog * {
        auto *window = new TfrmHistorico(*modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // The quote window cannot be built without the register services; where the frame has none,
    // its name stays unregistered.
    if (ui::RegisterServices *registers = frame.registerServices) {
        forms.add(QStringLiteral("TfrmOrcamento"), [=](QWidget *owner) -> QDialog * {
            auto *window = new TfrmOrcamento(services(), *registers, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
    }
}

} // namespace kd::quotes
