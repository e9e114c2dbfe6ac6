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
ui::FormRegistry::Factory registerWindow(ui::FormRegistry *forms,
                                         ui::RegisterServices *services)
{
    return [forms, services](QWidget *owner) -> QDialog * {
        frame::Tfrmmodulo *modulo = frame::Tfrmmodulo::current();
        if (!modulo || !services)
            return nullptr;
        auto *window = new Window(*modulo, *services, forms, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    };
}

template<typename Window>
ui::FormRegistry::Factory listWindow(lookups::ReportServices *reports)
{
    return [reports](QWidget *owner) -> QDialog * {
        frame::Tfrmmodulo *modulo = frame::Tfrmmodulo::current();
        if (!modulo || !reports)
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
    ui::FormRegistry *registry = &forms;
    ui::RegisterServices *registers = services.registerServices;
    // The customer register needs the data module's qrcliente as well.
    forms.add(QStringLiteral("Tfrmcliente"), [registry, registers](QWidget *owner) -> QDialog * {
        frame::Tfrmmodulo *modulo = frame::Tfrmmodulo::current();
        if (!modulo || !modulo->qrcliente)
            return nullptr;
        return registerWindow<Tfrmcliente>(registry, registers)(owner);
    });
    forms.add(QStringLiteral("Tfrmfornecedor"), registerWindow<Tfrmfornecedor>(registry, registers));
    forms.add(QStringLiteral("Tfrmtransportador"),
              registerWindow<Tfrmtransportador>(registry, registers));
    forms.add(QStringLiteral("Tfrmfuncionario"),
              registerWindow<Tfrmfuncionario>(registry, registers));
    forms.add(QStringLiteral("Tfrmfornecedor_compras"), [](QWidget *owner) -> QDialog * {
        frame::Tfrmmodulo *modulo = frame::Tfrmmodulo::current();
        if (!modulo)
            return nullptr;
        auto *window = new Tfrmfornecedor_compras(*modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("Tfrmlista_fornecedor2"), listWindow<Tfrmlista_fornecedor2>(reports));
    if (reports) {
        forms.add(QStringLiteral("Tfrmlista_transportador2"),
                  listWindow<Tfrmlista_transportador2>(reports));
    }
}

} // namespace kd::partners
