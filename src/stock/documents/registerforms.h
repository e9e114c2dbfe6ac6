#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::stock {

// Registers the write-off register Tfrmbaixa_estoque by class name (its rights under
// "Form.Baixa Estoque"); it works on services.modulo and frees itself on close. Nothing is
// registered when the frame has no register services.
void registerDocumentForms(ui::FormRegistry &forms, frame::FrameServices &services);

} // namespace kd::stock
