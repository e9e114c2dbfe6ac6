#pragma once

// The purchase-invoice reports under the class name the purchase-note list opens.

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {
class ReportServices;
} // namespace kd::lookups

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::purchasing::reports {

// Nothing is registered without report services (a replaced access control has none).
void registerForms(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo,
                   lookups::ReportServices *services);

} // namespace kd::purchasing::reports
