#pragma once

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::salesdocs {

// The delivery control by customer ("Tfrmentrega").
void registerDeliveryForms(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::salesdocs
