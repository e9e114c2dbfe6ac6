#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::exchange::accounting {

// The accounting export window "Tfrmexporta".
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::exchange::accounting
