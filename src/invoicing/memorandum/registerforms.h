#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::invoicing::memorandum {

// "Tfrmmemorando_menu", freed on close.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::invoicing::memorandum
