/*
 * Registers a factory that, at each opening, gathers the settings, access check and
 * main-connection hooks into a LegacyServices and hands it to the window's create().
 */
#include "exchange/legacy/registerforms.h"

#include "exchange/legacy/tfrmtransf_dados.h"

#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/os/paths.h"
#include "platform/ui/formregistry.h"

namespace kd::exchange::legacy {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The lambdas copy this pointer, so the FrameServices object must outlive the factory and the
    // windows it makes.
    frame::FrameServices *services = &frame;
    forms.add(QStringLiteral("Tfrmtransf_dados"), [services](QWidget *owner) -> QDialog * {
        LegacyServices s;
        s.settings = LegacySettings::fromRegistry(services->modulo.Conexao.params());
        s.autentica = [services](const QString &funcao, int nivel) {
            return services->access.autentica(funcao, nivel);
        };
        s.mainConnection = services->modulo.Conexao.params();
        s.backupFolder = os::programPath(QStringLiteral("BD"));
        s.disconnectMain = [services] { services->modulo.Conexao.close(); };
        s.reconnectMain = [services] { services->modulo.Conexao.open(); };
        Tfrmtransf_dados *window = Tfrmtransf_dados::create(std::move(s), owner);
        // create() returns null when the session could not start; the error was already shown
        // there.
        if (window)
            window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::exchange::legacy
