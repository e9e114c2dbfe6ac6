/*
 * Fills the form registry with named factories, each of which builds one of the station's windows
 * for a given owner. Two templates cover the windows whose constructors share a shape, and the
 * others have a factory written out. The factories run after registerForms has returned, so what
 * they capture by reference must outlive the registry's use of them.
 */
#include "fuelstation/registerforms.h"

#include "frame/startup.h"
#include "frame/userlog.h"
#include "fuelstation/tfrm_bico.h"
#include "fuelstation/tfrm_bomba.h"
#include "fuelstation/tfrm_entrada_tanque.h"
#include "fuelstation/tfrm_fechamento_posto.h"
#include "fuelstation/tfrm_preco_posto.h"
#include "fuelstation/tfrm_rel_posto.h"
#include "fuelstation/tfrm_tanque.h"
#include "fuelstation/tfrmextratoabastecimento.h"
#include "platform/ui/formregistry.h"

namespace kd::fuelstation {

namespace {

template<typename Window>
void addWindow(ui::FormRegistry &forms, const char *name, frame::Tfrmmodulo &modulo)
{
    forms.add(QString::fromLatin1(name), [&modulo](QWidget *owner) {
        auto *form = new Window(modulo, owner);
        // The window deletes itself on closing, so each opening builds a new one and a pointer to
        // it must not be used after the close.
        form->setAttribute(Qt::WA_DeleteOnClose);
        return form;
    });
}

// Differs from addWindow in passing the register services first and in marking the entry as
// Kind::Register.
template<typename Window>
void addRegister(ui::FormRegistry &forms, const char *name, frame::Tfrmmodulo &modulo,
                 ui::RegisterServices &services)
{
    forms.add(
        QString::fromLatin1(name),
        [&modulo, &services](QWidget *owner) {
            auto *form = new Window(services, modulo, owner);
            form->setAttribute(Qt::WA_DeleteOnClose);
            return form;
        },
        ui::FormRegistry::Kind::Register);
}

} // namespace

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    frame::Tfrmmodulo &modulo = frame.modulo;
    // Without register services the three registers are left out, and the remaining windows are
    // still added.
    if (frame.registerServices) {
        ui::RegisterServices &services = *frame.registerServices;
        addRegister<TFrm_tanque>(forms, "TFrm_tanque", modulo, services);
        addRegister<Tfrm_bomba>(forms, "Tfrm_bomba", modulo, services);
        addRegister<Tfrm_bico>(forms, "Tfrm_bico", modulo, services);
    }
    addWindow<Tfrm_Fechamento_posto>(forms, "Tfrm_Fechamento_posto", modulo);
    addWindow<Tfrm_preco_posto>(forms, "Tfrm_preco_posto", modulo);
    // Written out because this constructor takes one more argument, left empty here, between the
    // module and the owner, which addWindow does not pass.
    forms.add(QStringLiteral("Tfrm_rel_posto"), [&modulo](QWidget *owner) {
        auto *form = new Tfrm_rel_posto(modulo, {}, owner);
        form->setAttribute(Qt::WA_DeleteOnClose);
        return form;
    });
    forms.add(QStringLiteral("Tfrmextratoabastecimento"), [&modulo](QWidget *owner) {
        auto *form = new Tfrmextratoabastecimento(modulo, {}, owner);
        form->setAttribute(Qt::WA_DeleteOnClose);
        return form;
    });
    // The pointer is copied into the factory, so it does not depend on the frame structure; it may
    // be null, and the callback then drops the entry.
    frame::UserLog *userLog = frame.userLog;
    forms.add(QStringLiteral("Tfrm_entrada_tanque"), [&modulo, userLog](QWidget *owner) {
        auto *form = new Tfrm_entrada_tanque(
            modulo,
            [userLog](const QString &text, int kind) {
                if (userLog)
                    userLog->logUC(text, kind);
            },
            owner);
        form->setAttribute(Qt::WA_DeleteOnClose);
        return form;
    });
}

} // namespace kd::fuelstation
