#pragma once

// What the opening and closing dialogs share: the date field, "F2 | Confirmar" and
// "ESC | Cancelar" with their pop-up entries "Gravar" (F2, which moves the focus to the
// button first) and "Cancelar" (ESC).

#include <functional>

class QBoxLayout;
class QDateEdit;
class QDialog;
class QPushButton;
class QWidget;

namespace kd::cash {

QDateEdit *makeDateEdit(QWidget *parent);
// Adds the two buttons and the pop-up entries; answers "F2 | Confirmar".
QPushButton *addConfirmButtons(QDialog *dialog, QBoxLayout *layout,
                               const std::function<void()> &confirm);

} // namespace kd::cash
