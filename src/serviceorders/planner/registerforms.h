#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::serviceorders {

// "Tfrmagendav2": the appointment planner of the ribbon's "Agenda".
void registerPlannerForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::serviceorders
