#pragma once

#include <QString>

#include <functional>

namespace kd::frame {
struct FrameServices;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::serviceorders {

// "Tfrmos_fechamento", opened by the general order form over itself.
void registerClosingForms(ui::FormRegistry &forms, frame::FrameServices &frame);
// The same with the supervisor's log-in given.
void registerClosingForms(ui::FormRegistry &forms,
                          std::function<bool(const QString &funcao, int nivel)> autentica);

} // namespace kd::serviceorders
