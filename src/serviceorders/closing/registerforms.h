#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::serviceorders {

// "Tfrmos_fechamento", opened by the general order form over itself.
void registerClosingForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::serviceorders
