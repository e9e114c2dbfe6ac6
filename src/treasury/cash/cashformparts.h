#pragma once

// Small pieces the cash dialogs share: money fields, buttons and Enter moving the focus.

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

namespace kd::cash {

// A right-aligned money field showing "0,00".
QLineEdit *makeAmountEdit(QWidget *parent, const QString &objectName);
// What the field holds as a number ("1.234,56"); 0 when it holds none.
double amountOf(const QLineEdit *edit);
void setAmount(QLineEdit *edit, double value);
// A read-only money field.
QLineEdit *makeAmountView(QWidget *parent, const QString &objectName);
// A push button that Enter never presses by default.
QPushButton *makeButton(QWidget *parent, const QString &objectName, const QString &text);
// Enter (or Return) in from moves the focus to to.
void moveOnEnter(QWidget *from, QWidget *to);

} // namespace kd::cash
