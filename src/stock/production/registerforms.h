#pragma once

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::stock {

// "Tfrmindustrializacao" and the expense kinds' register "Tfrmdespesa_industria".
void registerProductionForms(ui::FormRegistry &forms, frame::FrameServices &services);

} // namespace kd::stock
