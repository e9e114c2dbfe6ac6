#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::serviceorders {

// "Tfrmos_impressao", opened by the general order form over itself after a commit.
void registerPrintingForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::serviceorders
