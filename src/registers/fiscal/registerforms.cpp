/*
 * Registers the fiscal windows by name as factories, so each window is built when the registry
 * calls its factory with an owner. The factories keep references to the data module and the
 * register services, which must outlive them.
 */
#include "registers/fiscal/registerforms.h"

#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/registerwindow.h"
#include "registers/fiscal/codetableeditor.h"
#include "registers/fiscal/tfrm_gp_tributacao.h"
#include "registers/fiscal/tfrmaliquota.h"
#include "registers/fiscal/tfrmcfop.h"

#include <type_traits>

namespace kd::fiscal {

namespace {

// Window needs a constructor taking services, modulo and owner. The kind is settled at compile
// time from its base class: Tfrmcst, a QDialog through CodeTableEditor, is filed as Window.
template<typename Window>
void add(ui::FormRegistry &forms, const char *name, frame::Tfrmmodulo &modulo,
         ui::RegisterServices &services)
{
    forms.add(
        QString::fromLatin1(name),
        [&modulo, &services](QWidget *owner) {
            auto *form = new Window(services, modulo, owner);
            // Closing destroys the form, so pointers to it must not be used afterwards.
            form->setAttribute(Qt::WA_DeleteOnClose);
            return form;
        },
        std::is_base_of_v<ui::RegisterWindow, Window> ? ui::FormRegistry::Kind::Register
                                                      : ui::FormRegistry::Kind::Window);
}

} // namespace

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // Without register services no fiscal name is registered, and the dereference below relies on
    // this check.
    if (!frame.registerServices)
        return;
    frame::Tfrmmodulo &modulo = frame.modulo;
    ui::RegisterServices &services = *frame.registerServices;
    add<TfrmAliquota>(forms, "TfrmAliquota", modulo, services);
    add<Tfrmcfop>(forms, "Tfrmcfop", modulo, services);
    add<Tfrmcst>(forms, "Tfrmcst", modulo, services);
    add<Tfrmmodelo_fiscal>(forms, "Tfrmmodelo_fiscal", modulo, services);
    // Written out because this constructor also takes the registry, which add() doesn't pass.
    forms.add(
        QStringLiteral("Tfrm_gp_tributacao"),
        [&modulo, &services, &forms](QWidget *owner) {
            auto *form = new Tfrm_gp_tributacao(services, modulo, &forms, owner);
            form->setAttribute(Qt::WA_DeleteOnClose);
            return form;
        },
        ui::FormRegistry::Kind::Register);
}

} // namespace kd::fiscal
