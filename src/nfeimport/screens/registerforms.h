#pragma once

// The NF-e import windows, registered by class name for the ribbon, the manifestation and
// the purchase-note list.

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::nfeimport {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::nfeimport
