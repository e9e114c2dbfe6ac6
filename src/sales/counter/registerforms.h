#pragma once

// The counter sale's windows in the form registry: the sale start "Tfrmvenda_inicio", which
// opens the sale form and, from it, the item entry, the return entry and the pickers.

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::sales {

void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::sales
