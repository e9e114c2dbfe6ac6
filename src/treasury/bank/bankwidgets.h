#pragma once

// Small pieces the bank, safe and cheque windows share.

#include <QString>

#include <functional>

class QBoxLayout;
class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kd::bank::detail {

inline const QString kMoneyMask = QStringLiteral("###,###,##0.00");

QString money(double value);
// The typed amount; nothing when the text is no number.
bool parseMoney(const QString &text, double *value);
// The same, but only a plain amount (an optional "R$", sign, digits and separators):
// parseFloat alone passes over a trailing "x".
bool parsePlainMoney(const QString &text, double *value);

QLineEdit *lineEdit(const QString &name, QWidget *parent, int maxLength = 0);
QLineEdit *readOnlyEdit(const QString &name, QWidget *parent);
QPushButton *button(const QString &name, const QString &caption, QWidget *parent);
// Enter in a line edit under root moves to the next field; the focus colour on every field.
void formConventions(QWidget *root);
// The foot of a form: the save button (F2 clicks it) and "ESC | Cancelar", which rejects the
// dialog; a save that answers true accepts it. Answers the save button ("bgravar").
QPushButton *saveButtons(QDialog *dialog, QBoxLayout *layout, std::function<bool()> save,
                         const QString &caption = QStringLiteral("F2 | Gravar"));
// A key of the window that clicks the button.
void shortcut(QWidget *window, int key, QPushButton *target);

} // namespace kd::bank::detail
