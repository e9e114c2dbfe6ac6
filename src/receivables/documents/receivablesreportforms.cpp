/*
 * Registers two report windows by class name, each built only when the registry is asked for it
 * and deleted when closed.
 */
#include "receivables/documents/receivablesreportforms.h"

#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "receivables/documents/tfrmcliente_financeiro.h"
#include "receivables/documents/tfrmlista_receber2.h"

namespace kd::receivables {

void registerReportForms(ui::FormRegistry &forms, frame::FrameServices &services,
                         lookups::ReportServices *reports)
{
    if (!reports)
        return;
    // The factories run after this function has returned, so they capture pointers to the module
    // and the reports by value rather than references to the parameters.
    frame::Tfrmmodulo *modulo = &services.modulo;
    forms.add(QStringLiteral("Tfrmlista_receber2"), [modulo, reports](QWidget *owner) {
        QDialog *window = new Tfrmlista_receber2(*modulo, *reports, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("Tfrmcliente_financeiro"), [modulo, reports](QWidget *owner) {
        QDialog *window = new Tfrmcliente_financeiro(*modulo, *reports, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::receivables
