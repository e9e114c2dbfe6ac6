#pragma once

// What the sale closings get from the program: the data module, the supervisor's log-in,
// the form registry (the cheque and finance-company entries open by class name once
// registered) and the clock (tests fix it).

#include <QTime>

#include <functional>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::sales {

struct ClosingServices
{
    explicit ClosingServices(frame::Tfrmmodulo &m)
        : modulo(m)
    {
    }

    frame::Tfrmmodulo &modulo;
    std::function<bool(const QString &funcao, int nivel)> autentica;
    ui::FormRegistry *forms = nullptr;
    std::function<QTime()> clock = [] { return QTime::currentTime(); };
};

} // namespace kd::sales
