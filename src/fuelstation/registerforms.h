#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::fuelstation {

// The fuel station's windows: the tank, pump and nozzle registers and the price, shift
// closing, tank entry and report windows.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::fuelstation
