#pragma once

// The sales list in the form registry: "Tfrmnotas_venda" (the menu's "Notas de Vendas") and
// its reprint window "Tfrmnotas_venda_impressao".

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::sales {

struct SalesListServices;

// The services as the frame gives them.
SalesListServices salesListServices(ui::FormRegistry &forms, frame::FrameServices &frame);

void registerSalesListForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::sales
