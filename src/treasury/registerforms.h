#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::treasury {

// Registers the treasury windows by class name (cash registers and their look-up, the
// cash book "Tfrmcaixa" behind the register log-in, the openings, closings, entry, supply
// and bleed forms, the cash reports, the change dialog, the chart of accounts with its
// look-ups and report, the payables window and its report, payment forms and conditions)
// and fills the frame's autentica_caixa with the register log-in. The windows work on
// services.modulo; the registers need services.registerServices and the reports need
// reports. services and reports outlive the registry's use.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &services,
                   lookups::ReportServices *reports);

} // namespace kd::treasury
