#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::receivables::boleto {

// The slip windows: the billing-account register "Tfrmconfig_cobranca" (the settings'
// "Boletos de Cobrança") and the billing-account choice "Tfrmcontasreceber_cedente" that
// the receivables window's slip request opens.
void registerSlipForms(ui::FormRegistry &forms, frame::FrameServices &services);

} // namespace kd::receivables::boleto
