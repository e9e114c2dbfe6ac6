#pragma once

// The menu entries "Suprimento" and "Sangria" that the sales list and the service-order
// list put on their windows: each asks for the register log-in for its function, then
// opens the supply or the bleed form on the register logged into; a refused log-in shows
// "Não autorizado!" and opens nothing.

#include <QString>

#include <functional>

class QWidget;

namespace kd::ui {
class FormRegistry;
} // namespace kd::ui

namespace kd::cash {

using RegisterLogin = std::function<bool(QWidget *owner, const QString &funcao, int nivel)>;

enum class CashAmountEntry { Supply, Bleed };

// The log-in, then the form modally over owner. True when the form was opened.
bool openCashAmountEntry(CashAmountEntry entry, ui::FormRegistry *forms,
                         const RegisterLogin &login, QWidget *owner);

// Adds both entries (objects "Suprimento1" and "Sangria1") to owner's actions.
void addCashAmountEntries(QWidget *owner, ui::FormRegistry *forms, RegisterLogin login);

} // namespace kd::cash
