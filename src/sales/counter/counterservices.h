#pragma once

// What the counter-sale windows get from the program: the data module, the supervisor's
// authorisation, the form registry (look-ups and the closings, by class name) and today's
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

namespace kd::sales {

struct CounterServices
{
    explicit CounterServices(frame::Tfrmmodulo &m)
        : modulo(m)
    {
    }

    frame::Tfrmmodulo &modulo;
    // autentica(funcao, nivel): a supervisor's new log-in.
    std::function<bool(const QString &funcao, int nivel)> autentica;
    // acesso(usuario, funcao): "SIM" or "NAO".
    std::function<QString(const QString &usuario, const QString &funcao)> acesso;
    ui::FormRegistry *forms = nullptr;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
};

} // namespace kd::sales
