/*
 * Adds to the form registry the factory that builds an auto repair order window on request. The
 * factory packs the frame's services into OsAutoServices and takes one of two paths: an order code
 * stored on the owner widget is read from the database, otherwise newOrderWindow supplies the
 * working set. On both paths the window takes over the set.
 */
#include "serviceorders/auto/registerforms.h"

#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/ui/formregistry.h"
#include "serviceorders/auto/tfrmos_auto.h"
#include "serviceorders/order/osformparts.h"

namespace kd::serviceorders {

void registerAutoForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The factory runs after this function has returned, so it captures pointers to the long-lived
    // objects, which must outlive the registry entry.
    frame::Tfrmmodulo *modulo = &frame.modulo;
    ui::FormRegistry *registry = &forms;
    frame::FrameServices *services = &frame;
    forms.add(
        QStringLiteral("TfrmOS_Auto"), [modulo, registry, services](QWidget *owner) -> QDialog * {
            OsAutoServices formServices{*modulo};
            formServices.forms = registry;
            formServices.autenticaCaixa = [services](QWidget *w, const QString &funcao,
                                                     int nivel) {
                // Without a cash authentication service the answer is a refusal.
                return services->autentica_caixa && services->autentica_caixa(w, funcao, nivel);
            };
            frame::MainWindowAccess *access = &services->access;
            formServices.autentica = [access](const QString &funcao, int nivel) {
                return access->autentica(funcao, nivel);
            };
            const QString stored = owner ? owner->property("os_codigo").toString() : QString();
            if (!stored.isEmpty()) {
                // An order that cannot be read gives no window: the error is shown and the caller
                // gets null.
                std::unique_ptr<OsWorkingSet> set;
                try {
                    set = std::make_unique<OsWorkingSet>(
                        OsWorkingSet::read(modulo->Conexao, stored, OsKind::AutoRepair));
                } catch (const Error &error) {
                    dialogs::error(QStringLiteral("Erro"), error.text());
                    return nullptr;
                }
                auto *window = new TfrmOS_Auto(formServices, std::move(set), owner);
                if (owner->property("os_visualizar").toBool())
                    window->showAsClosed();
                // The stored order's window deletes itself when it closes.
                window->setAttribute(Qt::WA_DeleteOnClose);
                return window;
            }
            return newOrderWindow(*modulo, [&](std::unique_ptr<OsWorkingSet> set) {
                return new TfrmOS_Auto(formServices, std::move(set), owner);
            });
        });
}

} // namespace kd::serviceorders
