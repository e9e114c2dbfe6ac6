#pragma once

namespace kd::ui {
class FormRegistry;
}

namespace kd::places {

// The region register and the birthday list, registered by class name; they work on the
// data module registered as the current one and free themselves on close.
void registerForms(ui::FormRegistry &forms);

} // namespace kd::places
