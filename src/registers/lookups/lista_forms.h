#pragma once

// Registers the list windows of the registers with the form registry by class name, so
// that the ribbon and the registers' "F7 | Relatórios" open them without their headers.

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::lookups {

class ReportServices;

// The windows free themselves on close. modulo and services outlive the registry's use.
void registerListForms(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo,
                       ReportServices &services);

} // namespace kd::lookups
