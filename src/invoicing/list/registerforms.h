#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::invoicing {

// The invoice list ("Tfrmnotafiscal_menu"), freed when it closes.
void registerListForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::invoicing
