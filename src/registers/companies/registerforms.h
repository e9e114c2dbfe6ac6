#pragma once

// Registers the company windows with the form registry by class name.

namespace kd::frame {
class Tfrmmodulo;
}

namespace kd::ui {
class FormRegistry;
class RegisterServices;
}

namespace kd::companies {

struct BranchMode;

// "Tfrmempresa". modulo, services and the functions of mode outlive the registry's use.
void registerForms(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo,
                   ui::RegisterServices &services, const BranchMode &mode);

} // namespace kd::companies
