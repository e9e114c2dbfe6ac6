#include "registers/places/placesforms.h"

#include "frame/datamodule.h"
#include "platform/ui/formregistry.h"
#include "registers/places/tfrm_aniv.h"
#include "registers/places/tfrmregiao.h"

#include <stdexcept>

namespace kd::places {

namespace {

frame::Tfrmmodulo &currentModulo()
{
    frame::Tfrmmodulo *modulo = frame::Tfrmmodulo::current();
    if (!modulo)
        throw std::logic_error("A register window was asked for before the data module exists");
    return *modulo;
}

} // namespace

void registerForms(ui::FormRegistry &forms)
{
    forms.add(QStringLiteral("Tfrmregiao"), [](QWidget *owner) -> QDialog * {
        frame::Tfrmmodulo &modulo = currentModulo();
        auto *window = new Tfrmregiao(
            modulo.Conexao, [&modulo](const QString &counter) { return modulo.codifica(counter); },
            owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("Tfrm_aniv"), [](QWidget *owner) -> QDialog * {
        auto *window = new Tfrm_aniv(currentModulo().Conexao, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::places
