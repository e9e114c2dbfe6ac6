#pragma once

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::places {

// The region register and the birthday list, registered by class name; they work on modulo,
// which outlives the registry, and free themselves on close.
void registerForms(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo);

} // namespace kd::places
