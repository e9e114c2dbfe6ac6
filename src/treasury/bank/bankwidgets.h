#pragma once

// Small pieces the bank, safe and cheque windows share.

#include <QString>

#include <functional>

class QBoxLayout;
class QDateEdit;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kd::ui {
class DateBox;
} // namespace kd::ui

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
// Today, with the calendar pop-up, dd/MM/yyyy.
QDateEdit *dateEdit(const QString &name, QWidget *parent);
// A date a form stores: today in the date box, refused by its caption.
ui::DateBox *dateBox(const QString &name, const QString &caption, QWidget *parent);
// Enter in a line edit under root moves to the next field; the focus colour on every field.
void formConventions(QWidget *root);
// The foot of a form: the save button (F2 clicks it) and "ESC | Cancelar", which rejects the
// dialog; a save that answers true accepts it. Answers the save button ("bgravar").
QPushButton *saveButtons(QDialog *dialog, QBoxLayout *layout, std::function<bool()> save,
                         const QString &caption = QStringLiteral("F2 | Gravar"));
// The inactivation of a treasury operation: who is responsible, the operation's code and
// the reason, over "F2 | Finalizar" and "ESC | Fechar". `finish` answers true to close.
struct InactivationFields
{
    QLineEdit *autorizador = nullptr;
    QLineEdit *codigo = nullptr;
    QPlainTextEdit *motivo = nullptr;
};
InactivationFields inactivationForm(QDialog *dialog, QBoxLayout *layout,
                                    std::function<bool()> finish,
                                    const QString &caption = QStringLiteral("F2 | Finalizar"));
// A key of the window that clicks the button.
void shortcut(QWidget *window, int key, QPushButton *target);

} // namespace kd::bank::detail
