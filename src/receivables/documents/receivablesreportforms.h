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

namespace kd::receivables {

// Registers the receivables reports ("Tfrmlista_receber2") and the customers' financial
// summary ("Tfrmcliente_financeiro") by class name. The windows work
// on services.modulo and need reports; without reports nothing is registered. services and
// reports outlive the registry's use.
void registerReportForms(ui::FormRegistry &forms, frame::FrameServices &services,
                         lookups::ReportServices *reports);

} // namespace kd::receivables
