#include "receivables/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "frame/userlog.h"
#include "platform/ui/formregistry.h"
#include "receivables/tfrmcontasreceber.h"

namespace kd::receivables {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    frame::FrameServices *frame = &services;
    ui::FormRegistry *registry = &forms;
    forms.add(QStringLiteral("Tfrmcontasreceber"), [frame, registry](QWidget *owner) -> QDialog * {
        ReceivablesServices s;
        frame::MainWindowAccess *access = &frame->access;
        s.autentica = [access](const QString &funcao, int nivel) {
            return access->autentica(funcao, nivel);
        };
        s.acesso = [access](const QString &funcao) {
            return access->acesso(access->currentUserCode(), funcao);
        };
        if (frame::UserLog *userLog = frame->userLog)
            s.logUC = [userLog](const QString &text, int kind) { userLog->logUC(text, kind); };
        s.forms = registry;
        auto *window = new Tfrmcontasreceber(frame->modulo, std::move(s), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::receivables
