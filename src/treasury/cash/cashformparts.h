#pragma once

// Small pieces the cash dialogs share: money fields, buttons and Enter moving the focus.

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

namespace kd::cash {

// A right-aligned money field showing "0,00": a number box (a sign allowed: each window
// refuses a negative with its own message) refused by `caption` (the
// objectName when none is given).
QLineEdit *makeAmountEdit(QWidget *parent, const QString &objectName, const QString &caption = {});
// What the field holds ("1.234,56"); 0 when blank. Throws text::NumberError naming the
// field: a window calls ui::checkNumberBoxes before it saves.
double amountOf(const QLineEdit *edit);
void setAmount(QLineEdit *edit, double value);
// A read-only money field.
QLineEdit *makeAmountView(QWidget *parent, const QString &objectName);
// A push button that Enter never presses by default.
QPushButton *makeButton(QWidget *parent, const QString &objectName, const QString &text);
// Enter (or Return) in from moves the focus to to.
void moveOnEnter(QWidget *from, QWidget *to);

} // namespace kd::cash
