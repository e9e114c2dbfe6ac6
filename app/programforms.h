#pragma once

// Every subsystem's windows plugged into the form registry, so that the main window and its
// ribbon never include a subsystem's header. The program body and the tests of the whole
// ribbon share it.

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::program {

// Registers each window class once; call it once per registry.
void registerAllForms(ui::FormRegistry &forms, frame::FrameServices &frame);
// Frees what the registered windows shared; after the last window closed.
void releaseForms();

} // namespace kd::program
