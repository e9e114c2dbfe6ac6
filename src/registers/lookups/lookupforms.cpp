/*
 * Registers the look-up windows by class name, each with a factory that builds the window on
 * request. The add template makes the factory, sets whether closing frees the window, and passes
 * it to offerRegister when a register class is named. That step asks the registry while the window
 * is being built, so the registers may be added before or after the look-ups. The registry and the
 * data module are captured by reference and must outlive the factories' use.
 */
#include "registers/lookups/lookupforms.h"

#include "frame/datamodule.h"
#include "platform/ui/formregistry.h"
#include "registers/lookups/tfrmloc_aliquota.h"
#include "registers/lookups/tfrmloc_cliente.h"
#include "registers/lookups/tfrmloc_contacorrente.h"
#include "registers/lookups/tfrmloc_filial.h"
#include "registers/lookups/tfrmloc_fornecedor.h"
#include "registers/lookups/tfrmloc_funci.h"
#include "registers/lookups/tfrmloc_regiao.h"
#include "registers/lookups/tfrmloc_setor.h"
#include "registers/lookups/tfrmloc_transportador.h"
#include "registers/lookups/tfrmncm.h"
#include "registers/lookups/tfrmxloc_cfop.h"
#include "registers/lookups/tfrmxloc_cidade.h"
#include "registers/lookups/tfrmxloc_cliente.h"
#include "registers/lookups/tfrmxloc_cnae.h"
#include "registers/lookups/tfrmxloc_csosn.h"
#include "registers/lookups/tfrmxloc_cst.h"
#include "registers/lookups/tfrmxloc_empresa.h"
#include "registers/lookups/tfrmxloc_fornecedor.h"
#include "registers/lookups/tfrmxloc_funcionario.h"
#include "registers/lookups/tfrmxloc_modelo.h"
#include "registers/lookups/tfrmxloc_transportador.h"
#include "registers/lookups/tfrmxloc_tributos.h"

namespace kd::lookups {

namespace {

// The window's "F2 | Cadastrar" opens the register when the registry knows it.
template<typename Window>
void offerRegister(ui::FormRegistry &forms, Window *window, const QString &registerClass)
{
    // With an unknown register class the window is left without a register action.
    if (!forms.contains(registerClass))
        return;
    // The action keeps a plain pointer to the window it is set on, and passes that window as owner
    // of the register it opens. registerClass is copied, as the action runs long after this call.
    window->setRegisterAction(
        [&forms, window, registerClass] { forms.open(registerClass, window); });
}

// An empty registerClass means a window without "F2 | Cadastrar". freedOnClose decides whether a
// caller may still read the window after it closes.
template<typename Window>
void add(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo, const QString &className,
         const QString &registerClass = {}, bool freedOnClose = true)
{
    // The strings and the flag are captured by value, because the arguments are gone by the time
    // the factory runs.
    forms.add(className,
              [&forms, &modulo, registerClass, freedOnClose](QWidget *owner) -> QDialog * {
                  auto *window = new Window(modulo, owner);
                  if (freedOnClose)
                      window->setAttribute(Qt::WA_DeleteOnClose);
                  // Decided at compile time for each window type: one without setRegisterAction()
                  // skips this block and still compiles. For such a type a registerClass passed to
                  // add would be ignored without an error.
                  if constexpr (requires { window->setRegisterAction(nullptr); }) {
                      if (!registerClass.isEmpty())
                          offerRegister(forms, window, registerClass);
                  }
                  return window;
              });
}

} // namespace

// Each string must equal the name callers open the window by, since the compiler doesn't check it
// against the template argument. Customer, supplier and carrier searches name the register that
// belongs to them.
void registerForms(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo)
{
    const QString clientes = QStringLiteral("Tfrmcliente");
    const QString fornecedores = QStringLiteral("Tfrmfornecedor");
    const QString transportadores = QStringLiteral("Tfrmtransportador");

    add<Tfrmxloc_cidade>(forms, modulo, QStringLiteral("Tfrmxloc_cidade"));
    add<Tfrmxloc_cnae>(forms, modulo, QStringLiteral("Tfrmxloc_cnae"));
    add<Tfrmxloc_Funcionario>(forms, modulo, QStringLiteral("Tfrmxloc_Funcionario"));
    add<Tfrmxloc_cliente>(forms, modulo, QStringLiteral("Tfrmxloc_cliente"), clientes);
    add<Tfrmxloc_fornecedor>(forms, modulo, QStringLiteral("Tfrmxloc_fornecedor"), fornecedores);
    add<Tfrmxloc_transportador>(forms, modulo, QStringLiteral("Tfrmxloc_transportador"));
    add<Tfrmxloc_cfop>(forms, modulo, QStringLiteral("Tfrmxloc_cfop"));
    add<Tfrmxloc_cst>(forms, modulo, QStringLiteral("Tfrmxloc_cst"));
    add<Tfrmxloc_csosn>(forms, modulo, QStringLiteral("Tfrmxloc_csosn"));
    add<Tfrmxloc_modelo>(forms, modulo, QStringLiteral("Tfrmxloc_modelo"));
    add<Tfrmxloc_empresa>(forms, modulo, QStringLiteral("Tfrmxloc_empresa"));

    add<Tfrmloc_regiao>(forms, modulo, QStringLiteral("Tfrmloc_regiao"));
    add<Tfrmloc_funci>(forms, modulo, QStringLiteral("Tfrmloc_funci"));
    add<Tfrmloc_setor>(forms, modulo, QStringLiteral("Tfrmloc_setor"));
    add<Tfrmloc_contacorrente>(forms, modulo, QStringLiteral("Tfrmloc_contacorrente"));
    add<Tfrmloc_cliente>(forms, modulo, QStringLiteral("Tfrmloc_cliente"), clientes);
    add<TfrmLoc_fornecedor>(forms, modulo, QStringLiteral("TfrmLoc_fornecedor"), fornecedores);
    add<Tfrmloc_transportador>(forms, modulo, QStringLiteral("Tfrmloc_transportador"),
                               transportadores);
    add<Tfrmloc_filial>(forms, modulo, QStringLiteral("Tfrmloc_filial"));
    add<Tfrmloc_aliquota>(forms, modulo, QStringLiteral("Tfrmloc_aliquota"));
    // The empty registerClass is there only to reach the last argument. Without delete-on-close,
    // closing merely hides these two, so the choice can still be read from them.
    add<Tfrmxloc_tributos>(forms, modulo, QStringLiteral("Tfrmxloc_tributos"), {}, false);
    add<TfrmNcm>(forms, modulo, QStringLiteral("TfrmNcm"), {}, false);
}

} // namespace kd::lookups
