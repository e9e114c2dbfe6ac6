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

namespace kd::stock::reports {

// The product reports, the shortage report and the batch query, by class name.
void registerStockReportForms(ui::FormRegistry &forms, frame::FrameServices &frame,
                              lookups::ReportServices &reports);

} // namespace kd::stock::reports
