#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::quotes {

// The quote window "TfrmOrcamento", its search "TfrmOrcamento_localizar", the front-end quotes
// "TfrmOrcamento_Abrir" and the purchase history "TfrmHistorico".
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::quotes
