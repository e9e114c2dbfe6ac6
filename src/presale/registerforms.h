#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::presale {

// The pre-sale list "TfrmPrevenda" and its standard closing.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::presale
