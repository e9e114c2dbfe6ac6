/*
 * Plugs the windows of the subsystems into one form registry and owns the two objects those
 * registrations share. registerAllForms walks the subsystems in a fixed order, passing the same
 * registry and frame services along. Part of that order matters: the report services and the NF-e
 * component must exist before the registrations that receive them. The report services are built
 * only when the frame has both a user log and permissions; without them some registrations get a
 * null pointer and others are left out. Both shared objects stay in file-level pointers after the
 * call returns, until releaseForms destroys them.
 */
#include "programforms.h"

#include "catalogue/tools/productfile.h"
#include "catalogue/tools/registerforms.h"
#include "catalogue/variants/pharmacyforms.h"
#include "catalogue/variants/variantforms.h"
#include "devices/labels/screen/registerforms.h"
#include "devices/scale/registerforms.h"
#include "exchange/accounting/registerforms.h"
#include "exchange/catalogue/registerforms.h"
#include "exchange/legacy/registerforms.h"
#include "exchange/terminals/registerforms.h"
#include "fiscalfiles/nfse/registerforms.h"
#include "fiscalfiles/sintegra/records/sintegrabuilders.h"
#include "fiscalfiles/sintegra/registerforms.h"
#include "fiscalfiles/sintegra/screens/registerforms.h"
#include "frame/commands.h"
#include "frame/settings/tfrmconfig.h"
#include "frame/startup.h"
#include "frame/update/tfrmcopia_arquivo.h"
#include "frame/update/tfrmupdater.h"
#include "fuelstation/registerforms.h"
#include "invoicing/entry/registerforms.h"
#include "invoicing/exchange/registerforms.h"
#include "invoicing/legacy/registerforms.h"
#include "invoicing/list/registerforms.h"
#include "invoicing/memorandum/registerforms.h"
#include "invoicing/printing/registerforms.h"
#include "nfe/model/codes/nfeeventcodes.h"
#include "nfe/services/inicianfe.h"
#include "nfe/services/tfisnfe.h"
#include "nfeimport/download/registerforms.h"
#include "nfeimport/manifestation/registerforms.h"
#include "nfeimport/screens/registerforms.h"
#include "platform/os/paths.h"
#include "platform/os/system.h"
#include "platform/ui/formregistry.h"
#include "presale/registerforms.h"
#include "purchasing/items/registerforms.h"
#include "purchasing/orders/registerforms.h"
#include "purchasing/reports/registerforms.h"
#include "quotes/billing/registerforms.h"
#include "quotes/mail/registerforms.h"
#include "quotes/printing/quotereports.h"
#include "quotes/printing/registerforms.h"
#include "quotes/registerforms.h"
#include "receivables/boleto/slipforms.h"
#include "receivables/documents/documentforms.h"
#include "receivables/documents/receivablesreportforms.h"
#include "receivables/documents/tfrmcontasreceber_recibo.h"
#include "receivables/registerforms.h"
#include "registers/companies/registerforms.h"
#include "registers/fiscal/registerforms.h"
#include "registers/lookups/lista_forms.h"
#include "registers/lookups/lookupforms.h"
#include "registers/lookups/reportwindow.h"
#include "registers/partners/registerforms.h"
#include "registers/places/placesforms.h"
#include "sales/closing/registerforms.h"
#include "sales/counter/registerforms.h"
#include "sales/list/registerforms.h"
#include "salesdocs/delivery/registerforms.h"
#include "salesdocs/reports/registerforms.h"
#include "serviceorders/auto/registerforms.h"
#include "serviceorders/closing/registerforms.h"
#include "serviceorders/list/registerforms.h"
#include "serviceorders/order/registerforms.h"
#include "serviceorders/planner/registerforms.h"
#include "serviceorders/printing/registerforms.h"
#include "serviceorders/registers/registerforms.h"
#include "serviceorders/reports/registerforms.h"
#include "stock/documents/registerforms.h"
#include "stock/ledger/registerforms.h"
#include "stock/production/registerforms.h"
#include "stock/reports/registerforms.h"
#include "treasury/registerforms.h"

#include <memory>

namespace {

// Lives as long as the registered windows that use it.
std::unique_ptr<kd::lookups::FrameReportServices> reportServices;
// The data module's NF-e component (FisNFe1), kept here because the frame has no NF-e header.
std::unique_ptr<kd::nfe::services::TFisNFe> FisNFe1;

} // namespace

namespace kd::program {

// Both parameters are kept by reference in what is registered here: the lambdas below reach into
// the frame when they run, long after this function has returned. The caller must therefore keep
// the frame and its data module alive for as long as a registered window can be opened.
void registerAllForms(kd::ui::FormRegistry &forms, kd::frame::FrameServices &frame)
{
    // The factory captures nothing and gives the new dialog its owner as the constructor argument,
    // so this entry does not depend on the frame services at all.
    forms.add(QStringLiteral("TFrmUpdater"),
              [](QWidget *owner) -> QDialog * { return new kd::frame::TFrmUpdater(owner); });
    // The alias lets the lambda below capture just the access object instead of the whole frame.
    // It is still a reference to the caller's object, not a copy, so each permission question is
    // answered by the state at the moment it is asked.
    kd::frame::MainWindowAccess &access = frame.access;
    kd::frame::registerForms(
        forms, frame.modulo,
        [&access](const QString &funcao, int nivel) { return access.autentica(funcao, nivel); },
        kd::catalogue::productFileTools(frame.modulo));
    kd::lookups::registerForms(forms, frame.modulo);
    kd::places::registerForms(forms, frame.modulo);
    kd::companies::registerForms(forms, frame);
    kd::fiscal::registerForms(forms, frame);
    // Both pointers are dereferenced to build the report services, so one missing is enough to
    // skip the block. reportServices then stays null, and the list forms, which need it by
    // reference, are not registered.
    if (frame.userLog && frame.permissions) {
        // Assigning a new object destroys the one from an earlier call. Windows of an earlier
        // registry that still use the old services must be gone before this function runs again.
        reportServices = std::make_unique<kd::lookups::FrameReportServices>(
            *frame.userLog, *frame.permissions, forms);
        kd::lookups::registerListForms(forms, frame.modulo, *reportServices);
    }
    // Registrations from here on that take reportServices.get() accept a pointer, which is null
    // when the block above was skipped. They have to stay below that block: placed above it they
    // would receive null even in a frame that has the log and the permissions.
    kd::partners::registerForms(forms, frame, reportServices.get());
    kd::stock::registerForms(forms, frame);
    kd::stock::registerDocumentForms(forms, frame);
    kd::stock::registerProductionForms(forms, frame);
    kd::catalogue::registerForms(forms, frame);
    kd::catalogue::registerVariantForms(forms, frame);
    kd::catalogue::registerPharmacyTools(forms, frame, reportServices.get());
    kd::treasury::registerForms(forms, frame, reportServices.get());
    kd::receivables::registerForms(forms, frame);
    kd::receivables::boleto::registerSlipForms(forms, frame);
    kd::receivables::documents::registerDocumentForms(forms, frame);
    kd::receivables::documents::registerReceiptForm(forms, frame.modulo);
    kd::receivables::registerReportForms(forms, frame, reportServices.get());
    // The component is created, configured and started in this order before a registration can
    // borrow it. The manifestation windows further down dereference the pointer, so these three
    // lines must stay ahead of them.
    FisNFe1 = std::make_unique<kd::nfe::services::TFisNFe>();
    kd::nfe::services::ConfigurarComponenteDoModulo(*FisNFe1);
    kd::nfe::services::Inicia_NFe(*FisNFe1);
    kd::sales::registerForms(forms, frame);
    kd::sales::registerClosingForms(forms, frame);
    kd::sales::registerSalesListForms(forms, frame);
    kd::salesdocs::registerDeliveryForms(forms, frame);
    // The sales and stock reports take the services by reference, so a null pointer cannot be
    // handed on as it is for the partners or the treasury. Each call has its own test and is left
    // out when there are no services.
    if (reportServices)
        kd::salesdocs::reports::registerSalesReportForms(forms, frame, *reportServices);
    if (reportServices)
        kd::stock::reports::registerStockReportForms(forms, frame, *reportServices);
    kd::presale::registerForms(forms, frame);
    kd::quotes::registerForms(forms, frame);
    kd::quotes::billing::registerForms(forms, frame);
    kd::quotes::printing::registerForms(forms, frame);
    // The quote's e-mail attaches the A4 quote of the print side.
    kd::quotes::mail::registerForms(
        forms, frame,
        [m = &frame.modulo](const QString &quote, const QString &path, QString *error) {
            // The lambda holds a copy of the pointer to the data module, not of the module. The
            // application directory is asked for on each export rather than once at registration,
            // and the error pointer is passed through untouched, so the mail side sees the
            // export's own message.
            return kd::quotes::printing::exportQuotePdf(*m, kd::os::sDiretorioAplicacao(), quote,
                                                        path, error);
        });
    kd::purchasing::items::registerForms(forms, frame); // the note's forms with the item form
    kd::purchasing::orders::registerForms(forms, frame);
    kd::purchasing::reports::registerForms(forms, frame.modulo, reportServices.get());
    kd::invoicing::registerForms(forms, frame);
    // The legacy save prints the stored invoice after its commit; the print-only mode at once.
    kd::invoicing::legacy::registerForms(
        forms, frame,
        kd::invoicing::printing::saveAndPrint(kd::invoicing::printing::framePrintServices(frame)),
        kd::invoicing::printing::printStored(kd::invoicing::printing::framePrintServices(frame)));
    kd::invoicing::printing::registerForms(forms, frame, reportServices.get());
    kd::invoicing::memorandum::registerForms(forms, frame);
    kd::invoicing::registerListForms(forms, frame);
    kd::invoicing::registerExchangeForms(forms, frame);
    kd::serviceorders::registerServiceRegisters(forms, frame, reportServices.get());
    kd::serviceorders::registerOrderForms(forms, frame);
    kd::nfeimport::registerForms(forms, frame);
    // This is the same component that was started above, lent by reference. It remains owned by
    // the file-level pointer, so it must not be reset while a manifestation window is open.
    kd::nfeimport::manifestation::registerForms(forms, frame, *FisNFe1);
    kd::nfeimport::download::registerForms(forms);
    kd::fiscalfiles::sintegra::registerForms(forms, frame);
    kd::serviceorders::registerClosingForms(forms, frame);
    kd::serviceorders::registerListForms(forms, frame);
    kd::serviceorders::registerPrintingForms(forms, frame);
    kd::serviceorders::registerAutoForms(forms, frame);
    kd::exchange::terminals::registerForms(forms, frame);
    kd::exchange::accounting::registerForms(forms, frame);
    kd::exchange::catalogue::registerForms(forms, frame);
    kd::exchange::legacy::registerForms(forms, frame);
    kd::fuelstation::registerForms(forms, frame);
    kd::serviceorders::registerPlannerForms(forms, frame);
    kd::serviceorders::registerReportForms(forms, frame, reportServices.get());
    // Unlike its neighbours this call takes neither the registry nor the frame: it installs the
    // SINTEGRA record builders and adds no window to this registry.
    kd::fiscalfiles::sintegra::records::installRecordBuilders();
    kd::devices::registerLabelForms(forms, frame);
    kd::fiscalfiles::sintegra::screens::registerForms(forms, frame);
    kd::fiscalfiles::nfse::registerForms(forms, frame);
    kd::devices::registerScaleForms(forms, frame);
}

// The program body calls this once runProgram has returned. Without it the two objects would last
// until static destruction, after main has ended and what they were built from is gone.
void releaseForms()
{
    // Resetting an empty pointer does nothing, so the call is also valid when the report services
    // were never built, when registration did not run, or when it is repeated.
    reportServices.reset();
    FisNFe1.reset();
}

} // namespace kd::program
