#include "receivables/documents/documentforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "frame/userlog.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/formregistry.h"
#include "receivables/documents/tfrmcontasreceber_ficha_varios.h"
#include "receivables/documents/tfrmcontasreceber_renegociar.h"
#include "receivables/tfrmcontasreceber.h"

#include <QTableWidget>

namespace kd::receivables::documents {

namespace {

int currentRowOf(const Tfrmcontasreceber &window)
{
    const auto *grid = window.findChild<QTableWidget *>(QStringLiteral("wwDBGrid1"));
    const int row = grid ? grid->currentRow() : -1;
    return row < window.list().rows().size() ? row : -1;
}

} // namespace

void registerDocumentForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    frame::FrameServices *frame = &services;
    auto logUC = [frame](const QString &text, int kind) {
        if (frame->userLog)
            frame->userLog->logUC(text, kind);
    };
    forms.add(QStringLiteral("Tfrmcontasreceber_renegociar"),
              [frame, logUC](QWidget *owner) -> QDialog * {
                  auto *receivables = qobject_cast<Tfrmcontasreceber *>(owner);
                  if (!receivables || receivables->list().rows().isEmpty())
                      return nullptr;
                  if (receivables->list().rselecao() == 0)
                      receivables->toggleCurrent();
                  if (!frame->access.autentica(QStringLiteral("Renegociar Prestações"), 3)) {
                      dialogs::error(QStringLiteral("Atenção"),
                                     QStringLiteral("Acesso não permitido!"));
                      return nullptr;
                  }
                  auto *window = new Tfrmcontasreceber_renegociar(
                      frame->modulo,
                      renegotiationInput(receivables->list(), currentRowOf(*receivables)),
                      RenegotiationServices{logUC}, owner);
                  window->setAttribute(Qt::WA_DeleteOnClose);
                  return window;
              });
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrmcontasreceber_ficha_varios"),
              [frame, registry](QWidget *owner) -> QDialog * {
                  if (!frame->autentica_caixa
                      || !frame->autentica_caixa(owner, QStringLiteral("Incluir Conta"), 0))
                      return nullptr;
                  frame::MainWindowAccess *access = &frame->access;
                  auto *window = new Tfrmcontasreceber_ficha_varios(
                      frame->modulo,
                      [access](const QString &funcao, int nivel) {
                          return access->autentica(funcao, nivel);
                      },
                      registry, owner);
                  window->setAttribute(Qt::WA_DeleteOnClose);
                  return window;
              });
}

} // namespace kd::receivables::documents
