/*
 * Registers how the two terminal windows are made, under the names by which they are opened.
 * Nothing is built here: each factory runs when its window is asked for, and reads the terminal
 * settings then, so every opening starts from the current ones.
 */
#include "exchange/terminals/registerforms.h"

#include "exchange/terminals/tfrmproduto_pdv.h"
#include "exchange/terminals/tfrmproduto_pdv2.h"

#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/formregistry.h"

namespace kd::exchange::terminals {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    // The factories keep this pointer and use it long after this call, so the frame services must
    // outlive the registry's use of them.
    frame::FrameServices *services = &frame;
    const auto autentica = [services](const QString &funcao, int nivel) {
        return services->access.autentica(funcao, nivel);
    };
    forms.add(
        QStringLiteral("Tfrmproduto_pdv"), [services, autentica](QWidget *owner) -> QDialog * {
            auto *window = new Tfrmproduto_pdv(
                TerminalUpdateServices{services->modulo.Conexao, TerminalSettings::fromRegistry(),
                                       autentica, [] { return QDateTime::currentDateTime(); }},
                owner);
            // The window deletes itself when closed, so whoever opened it must not use the pointer
            // afterwards.
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
    forms.add(
        QStringLiteral("Tfrmproduto_pdv2"), [services, autentica](QWidget *owner) -> QDialog * {
            // Asked before the window exists, so a refusal leaves nothing to clean up. The null
            // answer means no window, and the user has already been told.
            if (!autentica(QStringLiteral("Exportação"), 3)) {
                dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
                return nullptr;
            }
            auto *window = new Tfrmproduto_pdv2(
                TerminalExportServices{services->modulo.Conexao, TerminalSettings::fromRegistry(),
                                       autentica, [] { return QDateTime::currentDateTime(); },
                                       QString()},
                owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        });
}

} // namespace kd::exchange::terminals
