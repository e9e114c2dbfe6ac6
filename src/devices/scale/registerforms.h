#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::devices {

// "Tfrmbalanca", the scale export the main window opens.
void registerScaleForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::devices
