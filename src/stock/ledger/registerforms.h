#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::stock {

// Registers the stock windows by class name: the manual movement Tfrmproduto_movimentar
// (its exit authorised through the frame's autentica) and the stock count
// Tfrmproduto_balanco. Both work on services.modulo and free themselves on close; a
// product register opens one with FormRegistry::create, calls its abrirProduto or
// posicionar by name with the product it shows, and runs it. services outlive the
// registry's use.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &services);

} // namespace kd::stock
