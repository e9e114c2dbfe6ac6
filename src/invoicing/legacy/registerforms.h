#pragma once

#include "invoicing/legacy/legacyservices.h"

#include <functional>

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::invoicing::legacy {

// "Tfrmnotafiscal" (a new invoice when opened by name). Without a save of its own the form
// writes through saveLegacyInvoice.
// "Tfrmnotafiscal_importacupom", over the invoice form that opens it.
void registerImportForm(ui::FormRegistry &forms);

// `print` is the form's print of a stored invoice (the print-only mode runs it at once).
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame,
                   std::function<bool(Tfrmnotafiscal &)> save = {},
                   std::function<void(Tfrmnotafiscal &)> print = {});

} // namespace kd::invoicing::legacy
