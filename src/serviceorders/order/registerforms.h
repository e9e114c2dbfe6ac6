#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::serviceorders {

// "Tfrmos": the general service order, opened on a new order (its code given back when it is
// left unsaved). The list opens it on an order of its own.
void registerOrderForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::serviceorders
