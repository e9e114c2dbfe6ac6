#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::receivables {

// Registers the receivables window "Tfrmcontasreceber" (the main window's "Contas a
// Receber"); it opens the other receivables windows through the same registry.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &services);

} // namespace kd::receivables
