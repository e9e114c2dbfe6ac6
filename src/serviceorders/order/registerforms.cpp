#include "serviceorders/order/registerforms.h"

#include "frame/datamodule.h"
#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "serviceorders/order/osworkingset.h"
#include "serviceorders/order/tfrmos.h"

#include <QDate>
#include <QDialog>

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
        return newOrderWindow(*modulo, [&](std::unique_ptr<OsWorkingSet> set) {
            return new Tfrmos(formServices, std::move(set), owner);
        });
    });
}

QDialog *newOrderWindow(frame::Tfrmmodulo &modulo,
                        const std::function<QDialog *(std::unique_ptr<OsWorkingSet>)> &makeWindow)
{
    const QString code = modulo.codifica(QStringLiteral("000051"));
    auto set = std::make_unique<OsWorkingSet>(OsWorkingSet::include(code, QDate::currentDate()));
    const OsWorkingSet *order = set.get();
    QDialog *window = makeWindow(std::move(set));
    frame::Tfrmmodulo *counters = &modulo;
    QObject::connect(window, &QDialog::finished, window, [counters, order, code] {
        if (order->isNew())
            counters->devolveCodigo(QStringLiteral("000051"), code);
    });
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace kd::serviceorders
