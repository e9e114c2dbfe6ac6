#pragma once

// Small pieces the bank, safe and cheque windows share.

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

namespace kd::bank::detail {

inline const QString kMoneyMask = QStringLiteral("###,###,##0.00");

QString money(double value);
// The typed amount; nothing when the text is no number.
bool parseMoney(const QString &text, double *value);

QLineEdit *lineEdit(const QString &name, QWidget *parent, int maxLength = 0);
QLineEdit *readOnlyEdit(const QString &name, QWidget *parent);
QPushButton *button(const QString &name, const QString &caption, QWidget *parent);
// Enter in a line edit under root moves to the next field; the focus colour on every field.
void formConventions(QWidget *root);
// A key of the window that clicks the button.
void shortcut(QWidget *window, int key, QPushButton *target);

} // namespace kd::bank::detail
