/*
 * Adds window factories to the form registry under class names. A factory for a register window
 * asks for the data module and the services when it is called, not when it is registered, so both
 * may appear or change between two openings. The carrier list differs in that it keeps the report
 * services pointer it was given.
 */
#include "registers/partners/funcionario_forms.h"

#include "frame/datamodule.h"
#include "platform/ui/formregistry.h"
#include "registers/partners/funcionario.h"
#include "registers/partners/lista_transportador2.h"
#include "registers/partners/transportador.h"

namespace kd::partners {

namespace {

template<typename Window>
ui::FormRegistry::Factory registerWindow(ui::FormRegistry *forms, ServicesSource services)
{
    return [forms, services](QWidget *owner) -> QDialog * {
        frame::Tfrmmodulo *modulo = frame::Tfrmmodulo::current();
        // An unset source is tested before it is called and counts as having no services, which
        // makes the factory answer null.
        ui::RegisterServices *frameServices = services ? services() : nullptr;
        if (!modulo || !frameServices)
            return nullptr;
        auto *window = new Window(*modulo, *frameServices, forms, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    };
}

} // namespace

void registerCarrierEmployeeForms(ui::FormRegistry &forms, ServicesSource services,
                                  lookups::ReportServices *reports)
{
    // The factories keep the registry's address, because each window receives it to open others,
    // so the registry must stay where it is while they can be called.
    forms.add(QStringLiteral("Tfrmtransportador"),
              registerWindow<Tfrmtransportador>(&forms, services));
    forms.add(QStringLiteral("Tfrmfuncionario"),
              registerWindow<Tfrmfuncionario>(&forms, services));
    if (!reports)
        return;
    forms.add(QStringLiteral("Tfrmlista_transportador2"), [reports](QWidget *owner) -> QDialog * {
        frame::Tfrmmodulo *modulo = frame::Tfrmmodulo::current();
        if (!modulo)
            return nullptr;
        auto *window = new Tfrmlista_transportador2(*modulo, *reports, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::partners
