#pragma once

// What the quote windows get from the program: the data module, the supervisor's log-in, the
// form registry (look-ups, the print, billing and e-mail windows, by class name) and today's
// date (tests fix it).

#include <QDate>
#include <QString>

#include <functional>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::quotes {

struct QuoteServices
{
    explicit QuoteServices(frame::Tfrmmodulo &m)
        : modulo(m)
    {
    }

    frame::Tfrmmodulo &modulo;
    std::function<bool(const QString &funcao, int nivel)> autentica;
    ui::FormRegistry *forms = nullptr;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
};

// Opens a window of another issue's subsystem by class name; says it is not available while
// nothing registered it.
void openRegistered(const QuoteServices &services, const QString &className, QWidget *owner);

} // namespace kd::quotes
