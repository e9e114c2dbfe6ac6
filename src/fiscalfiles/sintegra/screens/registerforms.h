#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::fiscalfiles::sintegra::screens {

// The Sintegra issuer window "Tfrmsintegra_menu", from which the generation window opens with
// its fiscal-book pages.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::fiscalfiles::sintegra::screens
