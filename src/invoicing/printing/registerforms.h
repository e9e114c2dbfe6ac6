#pragma once

#include "invoicing/printing/printservices.h"

#include <functional>

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::invoicing {
class Tfrmnotafiscal;
} // namespace kd::invoicing

namespace kd::invoicing::printing {

// The print services of a running program: the frame's log-in, the program folder.
PrintServices framePrintServices(frame::FrameServices &frame);

// Opens the print window of a stored legacy invoice modally; a failure to lay it out is
// shown and undoes nothing.
void printLegacyInvoice(const PrintServices &services, const QString &codigo,
                        QWidget *owner = nullptr);

// The legacy form's save followed, after its commit, by the print: when the workstation
// does not issue NF-e ("usa-nfe" other than "1"), or always for an invoice without items.
// Without a save of its own it writes through saveLegacyInvoice.
std::function<bool(Tfrmnotafiscal &)> saveAndPrint(
    PrintServices services, std::function<bool(Tfrmnotafiscal &)> save = {});

// The legacy form's print of its stored invoice (printLegacyInvoice over the form).
std::function<void(Tfrmnotafiscal &)> printStored(PrintServices services);

// "Tfrmnotafiscal_impressao" (over the invoice of its property "codigo_nota", read when
// shown), "Tfrmmemorando_impressao" (the memorandum of its property "memorando") and,
// with report services, "Tfrmlista_notasaida".
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame,
                   lookups::ReportServices *reports);

} // namespace kd::invoicing::printing
