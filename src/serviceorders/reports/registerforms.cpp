/*
 * Makes the two service-order report windows available by name, each through a factory that the
 * form registry can call with an owner widget.
 */
#include "serviceorders/reports/registerforms.h"

#include "frame/startup.h"
#include "platform/ui/formregistry.h"
#include "serviceorders/reports/tfrmlista_os.h"
#include "serviceorders/reports/tfrmlista_servicos_periodicos.h"

namespace kd::serviceorders {

void registerReportForms(ui::FormRegistry &forms, frame::FrameServices &frame,
                         lookups::ReportServices *reports)
{
    // Without report services neither name is registered.
    if (!reports)
        return;
    // The factories outlive this call, so they keep plain pointers; the module and the report
    // services must outlive them.
    frame::Tfrmmodulo *modulo = &frame.modulo;
    forms.add(QStringLiteral("Tfrmlista_os"), [modulo, reports](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmlista_os(*modulo, *reports, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(QStringLiteral("Tfrmlista_servicos_periodicos"),
              [modulo, reports](QWidget *owner) -> QDialog * {
                  auto *window = new Tfrmlista_servicos_periodicos(*modulo, *reports, owner);
                  window->setAttribute(Qt::WA_DeleteOnClose);
                  return window;
              });
}

} // namespace kd::serviceorders
