#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::serviceorders {

// "TfrmOS_Auto": a new order, or the one the list's "os_codigo" names (shown closed with
// "os_visualizar"); its closing and print window go with it.
void registerAutoForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::serviceorders
