#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::invoicing {

// The NF-e entry form (a new invoice: "Tfrm_nfe_incluir") and the small NF-e dialogs the
// invoice list and quote billing open by name; the voiding window needs the list's NF-e
// component and is made by the list itself (Tfrminutiliza_numeracao).
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::invoicing
