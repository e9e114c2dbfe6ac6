#include "registers/partners/registerforms.h"

#include "frame/datamodule.h"
#include "platform/ui/formregistry.h"
#include "registers/partners/cliente.h"

namespace kd::partners {

namespace {

ServicesSource &defaultSource()
{
    static ServicesSource source;
    return source;
}

} // namespace

void setServicesSource(ServicesSource services)
{
    defaultSource() = std::move(services);
}

void registerForms(ui::FormRegistry &forms)
{
    registerForms(forms, [] { return defaultSource() ? defaultSource()() : nullptr; });
}

void registerForms(ui::FormRegistry &forms, ServicesSource services)
{
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrmcliente"), [registry, services](QWidget *owner) -> QDialog * {
        frame::Tfrmmodulo *modulo = frame::Tfrmmodulo::current();
        ui::RegisterServices *frameServices = services ? services() : nullptr;
        if (!modulo || !modulo->qrcliente || !frameServices)
            return nullptr;
        auto *window = new Tfrmcliente(*modulo, *frameServices, registry, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::partners
