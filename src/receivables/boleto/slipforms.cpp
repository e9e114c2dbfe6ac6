#include "receivables/boleto/slipforms.h"

#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "receivables/boleto/tfrmconfig_cobranca.h"
#include "receivables/boleto/tfrmcontasreceber_cedente.h"
#include "receivables/tfrmcontasreceber.h"

namespace kd::receivables::boleto {

void registerSlipForms(ui::FormRegistry &forms, frame::FrameServices &services)
{
    frame::FrameServices *frame = &services;
    if (ui::RegisterServices *registerServices = services.registerServices) {
        forms.add(
            QStringLiteral("Tfrmconfig_cobranca"),
            [frame, registerServices](QWidget *owner) -> QDialog * {
                auto *window = new Tfrmconfig_cobranca(*registerServices, frame->modulo, owner);
                window->setAttribute(Qt::WA_DeleteOnClose);
                return window;
            },
            ui::FormRegistry::Kind::Register);
    }
    forms.add(QStringLiteral("Tfrmcontasreceber_cedente"), [frame](QWidget *owner) -> QDialog * {
        QStringList selecionados;
        if (auto *receivables = qobject_cast<Tfrmcontasreceber *>(owner)) {
            for (int index : receivables->list().marked())
                selecionados << receivables->list().rows().at(index).row.codigo;
        }
        auto *window = new Tfrmcontasreceber_cedente(frame->modulo, selecionados, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::receivables::boleto
