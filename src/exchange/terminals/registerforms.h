#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::exchange::terminals {

// "Tfrmproduto_pdv" (opened by the light product register) and "Tfrmproduto_pdv2" (asks the
// protected-action log-in "Exportação", level 3, before it opens).
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::exchange::terminals
