#include "treasury/registerforms.h"

#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "treasury/cash/tfrmloc_caixa.h"
#include "treasury/cash/tfrmsenha_caixa.h"
#include "treasury/cash/tfrmvenda_troco.h"

namespace kd::treasury {

namespace {

template<typename Window>
ui::FormRegistry::Factory plainWindow(frame::Tfrmmodulo *modulo)
{
    return [modulo](QWidget *owner) -> QDialog * {
        auto *window = new Window(*modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    };
}

} // namespace

void registerForms(ui::FormRegistry &forms, frame::FrameServices &services,
                   lookups::ReportServices *)
{
    frame::Tfrmmodulo *modulo = &services.modulo;
    services.autentica_caixa = [modulo](QWidget *owner, const QString &funcao, int nivel) {
        return cash::Tfrmsenha_caixa::autentica_caixa(*modulo, owner, funcao, nivel);
    };
    forms.add(QStringLiteral("Tfrmloc_caixa"), plainWindow<cash::Tfrmloc_caixa>(modulo));
    forms.add(QStringLiteral("Tfrmvenda_troco"), [](QWidget *owner) -> QDialog * {
        auto *window = new cash::Tfrmvenda_troco(owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::treasury
