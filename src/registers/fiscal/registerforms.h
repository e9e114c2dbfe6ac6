#pragma once

// Registers the fiscal-table windows with the form registry by class name.

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::fiscal {

// "TfrmAliquota", "Tfrmcfop", "Tfrmcst", "Tfrmmodelo_fiscal" and "Tfrm_gp_tributacao"; the
// windows free themselves on close. Nothing is registered without the frame's register
// services. services outlives the registry's use.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &services);

} // namespace kd::fiscal
