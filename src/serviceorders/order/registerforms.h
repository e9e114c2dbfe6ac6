#pragma once

#include <functional>
#include <memory>

class QDialog;

namespace kd::frame {
struct FrameServices;
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::serviceorders {

class OsWorkingSet;

// "Tfrmos": the general service order, opened on a new order (its code given back when it is
// left unsaved). The list opens it on an order of its own.
void registerOrderForms(ui::FormRegistry &forms, frame::FrameServices &frame);

// A window over a new order of today, made by `makeWindow` over the order it is handed and keeps
// while it lives: the order's code is drawn from its counter and given back when the window
// closes with the order never written. The window is deleted on close.
QDialog *newOrderWindow(frame::Tfrmmodulo &modulo,
                        const std::function<QDialog *(std::unique_ptr<OsWorkingSet>)> &makeWindow);

} // namespace kd::serviceorders
