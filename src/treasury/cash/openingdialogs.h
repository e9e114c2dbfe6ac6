#pragma once

// What the opening and closing dialogs share: the date field (a date box where a day is
// typed, a date edit where a period is chosen), "F2 | Confirmar" and "ESC | Cancelar" with
// their pop-up entries "Gravar" (F2, which moves the focus to the button first) and
// "Cancelar" (ESC).

#include <functional>

class QBoxLayout;
class QDateEdit;
class QDialog;
class QPushButton;
class QWidget;

namespace kd::ui {
class DateBox;
} // namespace kd::ui

namespace kd::cash {

QDateEdit *makeDateEdit(QWidget *parent);
// "Data Caixa:" of the openings, typed in the date box.
ui::DateBox *makeDateBox(QWidget *parent);
// Adds the two buttons and the pop-up entries; answers "F2 | Confirmar".
QPushButton *addConfirmButtons(QDialog *dialog, QBoxLayout *layout,
                               const std::function<void()> &confirm);

} // namespace kd::cash
