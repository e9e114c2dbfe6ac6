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

namespace kd::serviceorders {

// "Tfrmlista_os" (the ribbon's "Ordens de Serviços") and "Tfrmlista_servicos_periodicos"
// (the ribbon's "Serviços Periódicos" and the customer register's button).
void registerReportForms(ui::FormRegistry &forms, frame::FrameServices &frame,
                         lookups::ReportServices *reports);

} // namespace kd::serviceorders
