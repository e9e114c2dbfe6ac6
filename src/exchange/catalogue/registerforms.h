#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::exchange::catalogue {

// "Tfrmproduto_exportar" and "Tfrmproduto_importar", opened by the product registers (which
// ask the "Atualizar Produtos" log-in before the import).
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::exchange::catalogue
