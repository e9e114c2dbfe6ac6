#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::catalogue {

// Registers every window of the catalogue by class name: the product look-ups, the group
// register and its look-ups, the composition window Tfrmcomposicao (its "F3 | Incluir
// Produto" picks through Tfrmxloc_produto), the serial consultation and the serial card
// TfrmProduto_serial_ficha of the product qrproduto stands on. services and forms outlive
// the registry's use.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &services);

} // namespace kd::catalogue
