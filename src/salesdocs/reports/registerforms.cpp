/*
 * Registers a factory under the class name of each of three report windows, so that they can be
 * opened by name. A factory creates its window over the given owner and hands it back set to
 * delete itself on close. The sales report additionally gets the shops found by walking up from
 * the owner to the main window.
 */
#include "salesdocs/reports/registerforms.h"

#include "frame/startup.h"
#include "frame/tfrmprincipal.h"
#include "platform/ui/formregistry.h"
#include "salesdocs/reports/tfrmlista_fornecedor_grupo.h"
#include "salesdocs/reports/tfrmlista_frete.h"
#include "salesdocs/reports/tfrmlista_venda2.h"

#include <QPointer>

namespace kd::salesdocs::reports {

namespace {

// The shops of the main window the form is opened over; a single shop without one.
ShopContext shopsOf(QWidget *owner)
{
    ShopContext shops;
    // Starts at the owner itself and stops at the nearest main window.
    for (QWidget *w = owner; w; w = w->parentWidget()) {
        if (auto *main = qobject_cast<frame::TfrmPrincipal *>(w)) {
            shops.multiloja = main->multiloja;
            shops.cnpjs = main->multiloja_cnpjs;
            shops.names = main->multiloja_cnpjs;
            shops.current = main->MultilojaIndexAtual;
            // The report may call back after the main window is gone; QPointer is null by then and
            // the selection is dropped.
            QPointer<frame::TfrmPrincipal> window(main);
            shops.storeSelection = [window](const QStringList &chosen) {
                if (window)
                    window->multiloja_cnpjs_sel = chosen;
            };
            break;
        }
    }
    return shops;
}

// After closing, the window is deleted by Qt, so callers must not keep the plain pointer.
template<typename Window>
QDialog *opened(Window *window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

void registerSalesReportForms(ui::FormRegistry &forms, frame::FrameServices &frame,
                              lookups::ReportServices &reports)
{
    // The factories copy these pointers and run after this call has returned, so both objects must
    // still be alive then.
    frame::Tfrmmodulo *modulo = &frame.modulo;
    lookups::ReportServices *services = &reports;
    // shopsOf runs at each opening, so the report sees the shops as they are at that moment.
    forms.add(Tfrmlista_venda2::className(), [modulo, services](QWidget *owner) {
        return opened(new Tfrmlista_venda2(*modulo, *services, shopsOf(owner), owner));
    });
    forms.add(TfrmLista_Fornecedor_Grupo::className(), [modulo, services](QWidget *owner) {
        return opened(new TfrmLista_Fornecedor_Grupo(*modulo, *services, owner));
    });
    forms.add(Tfrmlista_frete::className(), [modulo, services](QWidget *owner) {
        return opened(new Tfrmlista_frete(*modulo, *services, owner));
    });
}

} // namespace kd::salesdocs::reports
