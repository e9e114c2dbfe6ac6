/*
 * Hands the form registry two factories, so a window is built only when its class name is asked
 * for, with the owner given then.
 */
#include "registers/places/placesforms.h"

#include "frame/datamodule.h"
#include "platform/ui/formregistry.h"
#include "registers/places/tfrm_aniv.h"
#include "registers/places/tfrmregiao.h"

namespace kd::places {

void registerForms(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo)
{
    forms.add(QStringLiteral("Tfrmregiao"), [&modulo](QWidget *owner) -> QDialog * {
        // The window receives codifica as a plain callback and so depends only on a connection and
        // a source of codes.
        auto *window = new Tfrmregiao(
            modulo.Conexao, [&modulo](const QString &counter) { return modulo.codifica(counter); },
            owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("Tfrm_aniv"), [&modulo](QWidget *owner) -> QDialog * {
        auto *window = new Tfrm_aniv(modulo.Conexao, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::places
