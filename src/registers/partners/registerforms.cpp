/*
 * Registers the partner windows and lists with the form registry under their class names. Two
 * templates build the usual factories, one for register windows and one for report lists, and the
 * windows with other needs have their own lambdas. The data module, registry and service pointers
 * are taken once at registration and kept by the factories, so those objects must outlive any
 * later opening. A factory that lacks what its window needs answers null.
 */
#include "registers/partners/registerforms.h"

#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "registers/partners/cliente.h"
#include "registers/partners/fornecedor.h"
#include "registers/partners/fornecedor_compras.h"
#include "registers/partners/funcionario.h"
#include "registers/partners/lista_fornecedor2.h"
#include "registers/partners/lista_transportador2.h"
#include "registers/partners/transportador.h"

namespace kd::partners {

namespace {

template<typename Window>
ui::FormRegistry::Factory registerWindow(frame::Tfrmmodulo *modulo, ui::FormRegistry *forms,
                                         ui::RegisterServices *services)
{
    // The services pointer is copied into the factory, so it is tested at each opening but never
    // fetched again: if it was null at registration, this factory keeps answering null.
    return [modulo, forms, services](QWidget *owner) -> QDialog * {
        if (!services)
            return nullptr;
        auto *window = new Window(*modulo, *services, forms, owner);
        // The window is deleted when it closes, so it must be created with new, and a caller must
        // not use the pointer after that.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    };
}

// List windows take the report services in place of the register services and do not receive the
// registry.
template<typename Window>
ui::FormRegistry::Factory listWindow(frame::Tfrmmodulo *modulo, lookups::ReportServices *reports)
{
    return [modulo, reports](QWidget *owner) -> QDialog * {
        if (!reports)
            return nullptr;
        auto *window = new Window(*modulo, *reports, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    };
}

} // namespace

void registerForms(ui::FormRegistry &forms, frame::FrameServices &services,
                   lookups::ReportServices *reports)
{
    frame::Tfrmmodulo *modulo = &services.modulo;
    ui::FormRegistry *registry = &forms;
    ui::RegisterServices *registers = services.registerServices;
    // The customer register needs the data module's qrcliente as well.
    forms.add(
        QStringLiteral("Tfrmcliente"),
        [modulo, registry, registers](QWidget *owner) -> QDialog * {
            // Tested at each opening rather than at registration, so a query that is set later is
            // still noticed. Only then is the common factory built and called at once with the
            // same owner.
            if (!modulo->qrcliente)
                return nullptr;
            return registerWindow<Tfrmcliente>(modulo, registry, registers)(owner);
        },
        ui::FormRegistry::Kind::Register);
    forms.add(QStringLiteral("Tfrmfornecedor"),
              registerWindow<Tfrmfornecedor>(modulo, registry, registers),
              ui::FormRegistry::Kind::Register);
    forms.add(QStringLiteral("Tfrmtransportador"),
              registerWindow<Tfrmtransportador>(modulo, registry, registers),
              ui::FormRegistry::Kind::Register);
    forms.add(QStringLiteral("Tfrmfuncionario"),
              registerWindow<Tfrmfuncionario>(modulo, registry, registers),
              ui::FormRegistry::Kind::Register);
    // This window needs only the data module, so there are no services to test and the factory
    // always creates it.
    forms.add(QStringLiteral("Tfrmfornecedor_compras"), [modulo](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmfornecedor_compras(*modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // The supplier list is registered even without report services, and its factory then answers
    // null. The carrier list below is left out of the registry altogether in that case.
    forms.add(QStringLiteral("Tfrmlista_fornecedor2"),
              listWindow<Tfrmlista_fornecedor2>(modulo, reports));
    if (reports) {
        forms.add(QStringLiteral("Tfrmlista_transportador2"),
                  listWindow<Tfrmlista_transportador2>(modulo, reports));
    }
}

} // namespace kd::partners
