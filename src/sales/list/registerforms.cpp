/*
 * Registers two window factories under their class names and builds the service bundle both
 * windows work with. The bundle is made anew each time a factory runs, so it reflects the frame at
 * that moment. The factories and the bundle's callbacks keep plain pointers into the registry and
 * the frame, which must therefore outlive them.
 */
#include "sales/list/registerforms.h"

#include "frame/commands.h"
#include "frame/startup.h"
#include "frame/userlog.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/registerwindow.h"
#include "sales/list/tfrmnotas_venda.h"
#include "sales/list/tfrmnotas_venda_impressao.h"

namespace kd::sales {

SalesListServices salesListServices(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    SalesListServices s(frame.modulo);
    frame::MainWindowAccess *access = &frame.access;
    s.autentica = [access](const QString &funcao, int nivel) {
        return access->autentica(funcao, nivel);
    };
    frame::FrameServices *services = &frame;
    // The frame's function is looked up at each call, so one that is set later is still used;
    // while there is none, the answer is a refusal.
    s.autenticaCaixa = [services](QWidget *owner, const QString &funcao, int nivel) {
        return services->autentica_caixa && services->autentica_caixa(owner, funcao, nivel);
    };
    if (frame::UserLog *userLog = frame.userLog)
        s.userLog = [userLog](const QString &text, int kind) { userLog->logUC(text, kind); };
    s.forms = &forms;
    if (ui::RegisterServices *registers = frame.registerServices) {
        s.registerControl = [registers](const QString &group, const QString &name,
                                        const QString &caption) {
            return registers->registerControl(group, name, caption);
        };
    }
    return s;
}

void registerSalesListForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    ui::FormRegistry *registry = &forms;
    frame::FrameServices *services = &frame;
    forms.add(Tfrmnotas_venda::className(), [registry, services](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmnotas_venda(salesListServices(*registry, *services), owner);
        // The window deletes itself on closing, so a caller must not use the pointer after that.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    // Opened by the list with the sale to print in its owner's "codigo_venda".
    forms.add(
        Tfrmnotas_venda_impressao::className(), [registry, services](QWidget *owner) -> QDialog * {
            // Read once, here: the owner must set the property before it opens the window. Without
            // an owner the code is empty.
            const QString code = owner ? owner->property("codigo_venda").toString() : QString();
            auto *window = new Tfrmnotas_venda_impressao(salesListServices(*registry, *services),
                                                         code, owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
}

} // namespace kd::sales
