/*
 * Gives the form registry one factory per list window, keyed by class name, so a window is built
 * only when it is asked for.
 */
#include "registers/lookups/lista_forms.h"

#include "registers/lookups/lista_cliente2.h"
#include "registers/lookups/lista_funcionario2.h"

#include "platform/ui/formregistry.h"

namespace kd::lookups {

namespace {

template<typename Form>
ui::FormRegistry::Factory factory(frame::Tfrmmodulo &modulo, ReportServices &services)
{
    return [&modulo, &services](QWidget *owner) -> QDialog * {
        auto *form = new Form(modulo, services, owner);
        // Closing deletes the window, so a caller must not use the returned pointer after that.
        form->setAttribute(Qt::WA_DeleteOnClose);
        return form;
    };
}

} // namespace

void registerListForms(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo,
                       ReportServices &services)
{
    // The name is the key other code opens the window by.
    forms.add(QStringLiteral("Tfrmlista_cliente2"), factory<Tfrmlista_cliente2>(modulo, services));
    forms.add(QStringLiteral("Tfrmlista_funcionario2"),
              factory<Tfrmlista_funcionario2>(modulo, services));
}

} // namespace kd::lookups
