#pragma once

// What the memorandum windows need of the program: the data module, the form registry
// (look-ups and the print window by class name), the supervisor's log-in, how a modal
// window is run (a test steers it) and today's date.

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::invoicing::memorandum {

struct MemorandumServices
{
    frame::Tfrmmodulo &modulo;
    ui::FormRegistry *forms = nullptr;
    // autentica(funcao, nivel); empty: refused.
    std::function<bool(const QString &funcao, int nivel)> autentica = {};
    // Empty: exec().
    std::function<int(QDialog &dialog)> showModal = {};
    // Empty: the current date.
    std::function<QDate()> today = {};

    int run(QDialog &dialog) const { return showModal ? showModal(dialog) : dialog.exec(); }
    QDate date() const { return today ? today() : QDate::currentDate(); }
    // Opens a look-up by class name; false when none is registered.
    bool lookUp(const QString &className, QWidget *owner) const;
};

} // namespace kd::invoicing::memorandum
