#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::exchange::legacy {

// "Tfrmtransf_dados", opened by the configuration window's "Transferência de Dados".
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::exchange::legacy
