#pragma once

#include <functional>

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::purchasing {

struct PurchaseServices;

// The purchase-note list under the class name the ribbon opens ("Tfrmcompra_menu"); extend
// adds what higher folders give the windows (the item form and its writer part).
void registerForms(ui::FormRegistry &forms, frame::FrameServices &frame,
                   std::function<void(PurchaseServices &)> extend = {});

// The services the purchase windows get from the frame.
PurchaseServices purchaseServices(ui::FormRegistry &forms, frame::FrameServices &frame);

} // namespace kd::purchasing
