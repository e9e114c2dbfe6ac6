/*
 * Adds the purchase-invoice report window to a form registry as a factory that builds a new window
 * on each call.
 */
#include "purchasing/reports/registerforms.h"

#include "platform/ui/formregistry.h"
#include "purchasing/reports/tfrmlista_notacompra.h"

namespace kd::purchasing::reports {

void registerForms(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo,
                   lookups::ReportServices *services)
{
    if (!services)
        return;
    frame::Tfrmmodulo *m = &modulo;
    // The factory keeps plain pointers, so the module and the services must outlive it.
    forms.add(Tfrmlista_notacompra::className(), [m, services](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmlista_notacompra(*m, *services, owner);
        // The window deletes itself when closed, so a pointer to it must not be used afterwards.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::purchasing::reports
