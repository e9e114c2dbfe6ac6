/*
 * Hands the form registry factories that build the pharmacy windows by class name, so that a
 * caller needs the name and an owner but not the window types.
 */
#include "catalogue/variants/pharmacyforms.h"

#include "catalogue/variants/pharmacytools.h"
#include "frame/commands.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"

namespace kd::catalogue {

void registerPharmacyTools(ui::FormRegistry &forms, frame::FrameServices &services,
                           lookups::ReportServices *reports)
{
    // The factories keep these pointers and use them when a window is opened, long after this
    // function has returned, so the services must outlive the registry's entries.
    frame::Tfrmmodulo *modulo = &services.modulo;
    frame::MainWindowAccess *access = &services.access;
    forms.add(QStringLiteral("Tfrmproduto_farma_preco"), [modulo](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmproduto_farma_preco(*modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("Tfrmfornecedor_codigo"),
              [modulo, access](QWidget *owner) -> QDialog * {
                  auto *window = new Tfrmfornecedor_codigo(
                      *modulo,
                      [access](const QString &funcao, int nivel) {
                          return access->autentica(funcao, nivel);
                      },
                      owner);
                  window->setAttribute(Qt::WA_DeleteOnClose);
                  return window;
              });
    // The expiry window takes its report services by reference, so without them its name is left
    // unregistered instead of dereferencing null on opening.
    if (reports)
        forms.add(QStringLiteral("Tfrmproduto_validade"),
                  [modulo, reports](QWidget *owner) -> QDialog * {
                      auto *window = new Tfrmproduto_validade(*modulo, *reports, owner);
                      window->setAttribute(Qt::WA_DeleteOnClose);
                      return window;
                  });
}

} // namespace kd::catalogue
