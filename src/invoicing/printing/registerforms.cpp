/*
 * Connects the print windows to the running program: builds their services from the frame, wraps
 * the legacy form's save and print actions, and registers the windows by class name. The returned
 * functions and the registered factories keep their own copies of the services, but these still
 * refer to the frame's data module and log-in, which must outlive them.
 */
#include "invoicing/printing/registerforms.h"

#include "frame/commands.h"
#include "frame/datamodule.h"
#include "frame/startup.h"
#include "invoicing/legacy/legacysave.h"
#include "invoicing/legacy/tfrmnotafiscal.h"
#include "invoicing/printing/tfrmlista_notasaida.h"
#include "invoicing/printing/tfrmmemorando_impressao.h"
#include "invoicing/printing/tfrmnotafiscal_impressao.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/ui/formregistry.h"

namespace kd::invoicing::printing {

PrintServices framePrintServices(frame::FrameServices &frame)
{
    // The lambda keeps this pointer after the call has returned, so the access object must live as
    // long as any copy of the services.
    frame::MainWindowAccess *access = &frame.access;
    PrintServices services{frame.modulo};
    services.autentica = [access](const QString &funcao, int nivel) {
        return access->autentica(funcao, nivel);
    };
    return services;
}

void printLegacyInvoice(const PrintServices &services, const QString &codigo, QWidget *owner)
{
    std::unique_ptr<InvoicePrint> print;
    // The try block covers only the preparation; errors raised while the window is open are not
    // caught here.
    try {
        print = prepareInvoicePrint(services.modulo, codigo);
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    Tfrmnotafiscal_impressao window(services, std::move(print), owner);
    services.run(window);
}

// The result is that of the save alone: a print that fails or is closed still gives true, as the
// invoice is already stored. A failed save prints nothing.
std::function<bool(Tfrmnotafiscal &)> saveAndPrint(PrintServices services,
                                                   std::function<bool(Tfrmnotafiscal &)> save)
{
    if (!save)
        save = saveLegacyInvoice;
    return [services, save](Tfrmnotafiscal &form) {
        if (!save(form))
            return false;
        const LegacyInvoiceDraft &draft = form.draft();
        // Read at each save, not when the function is built. With "1" and three items nothing is
        // printed here; with "1" and no items the print window opens.
        if (draft.items.isEmpty() || services.modulo.usa_nfe != QLatin1String("1"))
            printLegacyInvoice(services, draft.codigo(), &form);
        return true;
    };
}

std::function<void(Tfrmnotafiscal &)> printStored(PrintServices services)
{
    return [services](Tfrmnotafiscal &form) {
        printLegacyInvoice(services, form.draft().codigo(), &form);
    };
}

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame,
                   lookups::ReportServices *reports)
{
    const PrintServices services = framePrintServices(frame);
    // The window starts without a prepared print, unlike in printLegacyInvoice(), which hands one
    // over.
    forms.add(Tfrmnotafiscal_impressao::className(), [services](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmnotafiscal_impressao(services, nullptr, owner);
        // These windows live on the heap and free themselves when closed. The attribute must not
        // be set on the one in printLegacyInvoice(), which lives on the stack.
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    forms.add(Tfrmmemorando_impressao::className(), [services](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmmemorando_impressao(services, nullptr, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    if (!reports)
        return;
    frame::Tfrmmodulo *modulo = &frame.modulo;
    forms.add(Tfrmlista_notasaida::className(), [modulo, reports](QWidget *owner) -> QDialog * {
        auto *window = new Tfrmlista_notasaida(*modulo, *reports, owner);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

} // namespace kd::invoicing::printing
