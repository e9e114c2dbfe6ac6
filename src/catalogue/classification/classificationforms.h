#pragma once

namespace kd::frame {
struct FrameServices;
}

namespace kd::ui {
class FormRegistry;
}

namespace kd::catalogue {

// Registers the group register Tfrmgrupo (with the frame's register services) and the group
// and subgroup look-ups by class name; the locate windows' "F2 | Cadastrar" opens Tfrmgrupo
// through forms. services and forms outlive the registry's use.
void registerClassificationForms(ui::FormRegistry &forms, frame::FrameServices &services);

} // namespace kd::catalogue
