#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::stock {

// Registers by class name the inventory book TfrmInventario (its zeroing and deleting
// authorised through the frame's autentica) and, when the frame has register services, the
// write-off register Tfrmbaixa_estoque (its rights under "Form.Baixa Estoque"). Both work on
// services.modulo and free themselves on close.
void registerDocumentForms(ui::FormRegistry &forms, frame::FrameServices &services);

} // namespace kd::stock
