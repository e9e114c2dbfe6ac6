#pragma once

// Registers the company windows with the form registry by class name.

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::companies {

// "Tfrmempresa", freed on close. Its branch mode is the main window's `multiloja`, found
// among the owners of the window when it opens (a window of its own otherwise). Nothing is
// registered without the frame's register services. services outlives the registry's use.
void registerForms(ui::FormRegistry &forms, frame::FrameServices &services);

} // namespace kd::companies
