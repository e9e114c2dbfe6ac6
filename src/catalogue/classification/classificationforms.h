#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::catalogue {

// Registers by class name the group register Tfrmgrupo and the brand register Tfrmmarca
// (with the frame's register services), the lists Tfrmreceita, Tfrmcor and Tfrmtamanho, and
// the group, subgroup, brand and recipe look-ups; the locate windows' "F2 | Cadastrar" opens
// their register through forms. services and forms outlive the registry's use.
void registerClassificationForms(ui::FormRegistry &forms, frame::FrameServices &services);

} // namespace kd::catalogue
