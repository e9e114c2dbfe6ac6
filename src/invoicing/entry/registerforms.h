#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::invoicing {

// The NF-e entry form (a new invoice: "Tfrm_nfe_incluir") and the small NF-e dialogs.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::invoicing
