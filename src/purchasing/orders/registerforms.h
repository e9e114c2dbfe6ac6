#pragma once

// The purchase-order window under the class name the ribbon opens.

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::purchasing::orders {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::purchasing::orders
