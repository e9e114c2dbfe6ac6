/*
 * Hands the form registry one factory for each stock report window, keyed by class name, so that a
 * window can be opened without its type being known.
 */
#include "stock/reports/registerforms.h"

#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "stock/reports/tfrmconsultalote.h"
#include "stock/reports/tfrmlista_produto2.h"
#include "stock/reports/tfrmproduto_falta.h"

namespace kd::stock::reports {

void registerStockReportForms(ui::FormRegistry &forms, frame::FrameServices &frame,
                              lookups::ReportServices &reports)
{
    // The factories may run after this function has returned, so they copy these pointers; both
    // objects must outlive the registry's use of them.
    frame::Tfrmmodulo *modulo = &frame.modulo;
    lookups::ReportServices *services = &reports;
    forms.add(Tfrmlista_produto2::className(), [modulo, services](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmlista_produto2(*modulo, *services, owner);
        // A closed window deletes itself, so nobody may use its pointer after that.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(Tfrmproduto_falta::className(), [modulo, services](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmproduto_falta(*modulo, *services, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(TfrmConsultaLote::className(), [modulo](QWidget *owner) -> QDialog * {
        auto *window = new TfrmConsultaLote(*modulo, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::stock::reports
