#include "nfeimport/screens/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "nfeimport/screens/tfmmargemlucro.h"
#include "nfeimport/screens/tfrmimporta_nfe.h"
#include "nfeimport/screens/tfrmimporta_nfe2.h"
#include "platform/ui/formregistry.h"

namespace kd::nfeimport {

namespace {

// What both import screens get of the frame: the rights, the log-in and the other windows.
ImportServices importServices(ui::FormRegistry *registry, frame::FrameServices *services)
{
    ImportServices s(services->modulo);
    frame::MainWindowAccess *access = &services->access;
    s.acesso = [access](const QString &funcao) {
        return access->acesso(access->currentUserCode(), funcao);
    };
    s.autentica = [access](const QString &funcao, int nivel) {
        return access->autentica(funcao, nivel);
    };
    s.forms = registry;
    return s;
}

} // namespace

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    ui::FormRegistry *registry = &forms;
    frame::FrameServices *services = &frame;
    forms.add(Tfrmimporta_nfe::className(), [registry, services](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmimporta_nfe(importServices(registry, services), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // The purchase-note list's import; it shows the "Posto" tab when the main window
    // shows its fuel-station tab (RAMO_ATIVIDADE 4).
    forms.add(Tfrmimporta_nfe2::className(), [registry, services](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmimporta_nfe2(importServices(registry, services), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(TFMargemLucro::className(), [](QWidget *owner) -> QDialog * {
        auto *window = new TFMargemLucro(owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::nfeimport
