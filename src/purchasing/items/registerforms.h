#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::purchasing::items {

// The purchase windows with the item form and its writer part installed.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::purchasing::items
