#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::serviceorders {

// "TfrmOs_menu", the service-order list of the ribbon.
void registerListForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::serviceorders
