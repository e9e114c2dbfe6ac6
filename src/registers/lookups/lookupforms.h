#pragma once

// The look-up windows of the registers, registered with the form registry by class name so
// that any form opens them without their headers.

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::lookups {

// The search windows free themselves on close; the two pickers that callers read after the
// close (Tfrmxloc_tributos, TfrmNcm) are hidden and stay with their owner. The windows work
// on modulo, which outlives the registry; "F2 | Cadastrar" opens the register through the
// same registry when it is registered.
void registerForms(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo);

} // namespace kd::lookups
