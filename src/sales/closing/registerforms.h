#pragma once

// The sale closings in the form registry: "Tfrmvenda_fechamento" and
// "Tfrmvenda_fechamento_especial", created by the sale form with itself as owner.

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::sales {

void registerClosingForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::sales
