/*
 * Lets supplier windows be opened by class name, through one factory stored per name. Nothing is
 * looked up at registration: a factory fetches the current data module, and the services its
 * window needs, when it runs, and returns null if one is missing. A window that is created gets
 * the delete-on-close attribute, so the caller must not use it after closing.
 */
#include "registers/partners/fornecedorforms.h"

#include "frame/datamodule.h"
#include "platform/ui/formregistry.h"
#include "registers/partners/fornecedor.h"
#include "registers/partners/fornecedor_compras.h"
#include "registers/partners/lista_fornecedor2.h"

namespace kd::partners {

void registerSupplierForms(ui::FormRegistry &forms, SupplierFormServices services)
{
    // Kept as a pointer for the supplier window, which receives the registry itself; services is
    // captured by copy because the parameter ends with this call.
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrmfornecedor"),
              [registry, services](QWidget *owner) -> QDialog * {
                  frame::Tfrmmodulo *modulo = frame::Tfrmmodulo::current();
                  ui::RegisterServices *frameServices =
                      services.registers ? services.registers() : nullptr;
                  if (!modulo || !frameServices)
                      return nullptr;
                  auto *window = new Tfrmfornecedor(*modulo, *frameServices, registry, owner);
                  window->setAttribute(Qt::WA_DeleteOnClose);
                  return window;
              });
    forms.add(QStringLiteral("Tfrmfornecedor_compras"), [](QWidget *owner) -> QDialog * {
        frame::Tfrmmodulo *modulo = frame::Tfrmmodulo::current();
        if (!modulo)
            return nullptr;
        auto *window = new Tfrmfornecedor_compras(*modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("Tfrmlista_fornecedor2"), [services](QWidget *owner) -> QDialog * {
        frame::Tfrmmodulo *modulo = frame::Tfrmmodulo::current();
        lookups::ReportServices *reports = services.reports ? services.reports() : nullptr;
        if (!modulo || !reports)
            return nullptr;
        auto *window = new Tfrmlista_fornecedor2(*modulo, *reports, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::partners
