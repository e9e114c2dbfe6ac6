#pragma once

// Registers the fiscal-table windows with the form registry by class name.

namespace kd::frame {
class Tfrmmodulo;
}

namespace kd::ui {
class FormRegistry;
class RegisterServices;
}

namespace kd::fiscal {

// "TfrmAliquota", "Tfrmcfop", "Tfrmcst", "Tfrmmodelo_fiscal" and "Tfrm_gp_tributacao"; the
// windows free themselves on close. modulo and services outlive the registry's use.
void registerForms(ui::FormRegistry &forms, frame::Tfrmmodulo &modulo,
                   ui::RegisterServices &services);

} // namespace kd::fiscal
