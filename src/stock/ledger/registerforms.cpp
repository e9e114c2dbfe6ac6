/*
 * Adds the two stock dialogs to the form registry as factories keyed by class name. Each factory
 * builds a new dialog for the owner it is given and sets WA_DeleteOnClose, so a caller must not
 * use or delete the window once it has closed.
 */
#include "stock/ledger/registerforms.h"

#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "stock/ledger/produto_balanco.h"
#include "stock/ledger/produto_movimentar.h"

namespace kd::stock {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    // Taken as plain pointers because the factories run after this function has returned.
    frame::MainWindowAccess *access = &services.access;
    frame::Tfrmmodulo *modulo = &services.modulo;
    forms.add(QStringLiteral("Tfrmproduto_movimentar"),
              [access, modulo](QWidget *owner) -> QDialog * {
                  auto *window = new Tfrmproduto_movimentar(
                      *modulo,
                      [access](const QString &funcao, int nivel) {
                          return access->autentica(funcao, nivel);
                      },
                      owner);
                  window->setAttribute(Qt::WA_DeleteOnClose);
                  return window;
              });
    forms.add(QStringLiteral("Tfrmproduto_balanco"), [modulo](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmproduto_balanco(*modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::stock
