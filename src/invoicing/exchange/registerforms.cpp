#include "invoicing/exchange/registerforms.h"

#include "frame/startup.h"
#include "invoicing/exchange/tfrmintegracaonfe_emporium.h"
#include "platform/ui/formregistry.h"

namespace kd::invoicing {

void registerExchangeForms(ui::FormRegistry &forms, frame::FrameServices &frame)
{
    frame::Tfrmmodulo *modulo = &frame.modulo;
    forms.add(Tfrmintegracaonfe_emporium::className(), [=](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmintegracaonfe_emporium(EmporiumWindowServices(*modulo), owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::invoicing
