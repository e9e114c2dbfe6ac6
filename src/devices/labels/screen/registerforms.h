#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::devices {

// "Tfrmetiquetador", the product-label screen the main window opens.
void registerLabelForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::devices
