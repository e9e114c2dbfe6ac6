#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::fiscalfiles::sintegra {

// The Sintegra generation window "Tfrmsintegra_gerar".
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::fiscalfiles::sintegra
