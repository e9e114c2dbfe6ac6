#include "serviceorders/order/registerforms.h"

#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "serviceorders/order/tfrmos.h"

#include <QDate>

namespace kd::serviceorders {

void registerOrderForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    frame::Tfrmmodulo *modulo = &frame.modulo;
    ui::FormRegistry *registry = &forms;
    frame::FrameServices *services = &frame;
    forms.add(QStringLiteral("Tfrmos"), [modulo, registry, services](QWidget *owner) -> QDialog * {
        OsFormServices formServices{*modulo};
        formServices.forms = registry;
        formServices.autenticaCaixa = [services](QWidget *w, const QString &funcao, int nivel) {
            return services->autentica_caixa && services->autentica_caixa(w, funcao, nivel);
        };
        const QString code = modulo->codifica(QStringLiteral("000051"));
        auto *window = new Tfrmos(
            formServices,
            std::make_unique<OsWorkingSet>(OsWorkingSet::include(code, QDate::currentDate())),
            owner);
        QObject::connect(window, &QDialog::finished, window, [modulo, window, code] {
            if (window->workingSet().isNew())
                modulo->devolveCodigo(QStringLiteral("000051"), code);
        });
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::serviceorders
