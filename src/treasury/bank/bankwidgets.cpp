/*
 * Builds the fields, buttons and form foot that treasury dialogs share, and turns amounts into
 * text and back. saveButtons and inactivationForm are put together from the smaller builders.
 * Widgets are created under a parent, which owns and deletes them. formConventions works on the
 * fields it finds at that moment, so it has to run after they are built.
 */
#include "treasury/bank/bankwidgets.h"

#include "platform/text/numberformat.h"
#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace kd::bank::detail {

QString money(double value)
{
    return text::formatFloat(kMoneyMask, value);
}

// On failure value is left as it was, so the caller must look at the result first.
bool parseMoney(const QString &typed, double *value)
{
    const std::optional<double> v = text::parseFloat(typed);
    if (!v)
        return false;
    *value = text::Arredondar(2, *v);
    return true;
}

// The pattern is anchored at both ends: "R$ -1.234,56" passes and "12x" does not. A sign must come
// after the "R$" and directly before the digits.
bool parsePlainMoney(const QString &typed, double *value)
{
    static const QRegularExpression plain(QStringLiteral("^(R\\$)?\\s*[+-]?[0-9.,]+$"));
    return plain.match(typed.trimmed()).hasMatch() && parseMoney(typed, value);
}

QLineEdit *lineEdit(const QString &name, QWidget *parent, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // A length of 0 keeps Qt's own limit.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// Without a focus policy the field is passed over by Tab, and formConventions gives it no Enter
// handling either.
QLineEdit *readOnlyEdit(const QString &name, QWidget *parent)
{
    QLineEdit *edit = lineEdit(name, parent);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so Enter in a line edit could click one;
    // formConventions uses Enter to move on instead.
    b->setAutoDefault(false);
    return b;
}

void formConventions(QWidget *root)
{
    for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        if (edit->isReadOnly())
            continue;
        QObject::connect(edit, &QLineEdit::returnPressed, edit, [edit] {
            if (QWidget *next = edit->nextInFocusChain())
                next->setFocus(Qt::TabFocusReason);
        });
    }
    ui::installFocusColors(root);
}

QPushButton *saveButtons(QDialog *dialog, QBoxLayout *layout, std::function<bool()> save,
                         const QString &caption)
{
    auto *buttons = new QHBoxLayout;
    QPushButton *bgravar = button(QStringLiteral("bgravar"), caption, dialog);
    QPushButton *bcancelar = button(QStringLiteral("bcancelar"), QStringLiteral("ESC | Cancelar"),
                                    dialog);
    buttons->addStretch(1);
    buttons->addWidget(bgravar);
    buttons->addWidget(bcancelar);
    layout->addLayout(buttons);
    shortcut(dialog, Qt::Key_F2, bgravar);
    // A save that answers false keeps the dialog open with what was typed.
    QObject::connect(bgravar, &QPushButton::clicked, dialog, [dialog, save] {
        if (save())
            dialog->accept();
    });
    // Esc needs no shortcut here, as QDialog itself rejects on that key.
    QObject::connect(bcancelar, &QPushButton::clicked, dialog, &QDialog::reject);
    return bgravar;
}

QDateEdit *dateEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return edit;
}

ui::DateBox *dateBox(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new ui::DateBox(caption, parent);
    box->setObjectName(name);
    box->setDate(QDate::currentDate());
    return box;
}

InactivationFields inactivationForm(QDialog *dialog, QBoxLayout *layout,
                                    std::function<bool()> finish, const QString &caption)
{
    InactivationFields fields;
    auto *form = new QFormLayout;
    fields.autorizador = lineEdit(QStringLiteral("eautorizador"), dialog, 60);
    form->addRow(QStringLiteral("Nome do responsável a inativdade:"), fields.autorizador);
    fields.codigo = lineEdit(QStringLiteral("ecodigo"), dialog, 10);
    form->addRow(QStringLiteral("Código da Operação:"), fields.codigo);
    fields.motivo = new QPlainTextEdit(dialog);
    fields.motivo->setObjectName(QStringLiteral("mmotivo"));
    form->addRow(QStringLiteral("Motivo:"), fields.motivo);
    layout->addLayout(form);
    // saveButtons names its buttons bgravar and bcancelar; here the first is renamed and the
    // second is found by name to change its caption. The connections and the F2 action hold the
    // button itself, so the new name does not affect them.
    QPushButton *bfinalizar = saveButtons(dialog, layout, std::move(finish), caption);
    bfinalizar->setObjectName(QStringLiteral("bfinalizar"));
    if (auto *close = dialog->findChild<QPushButton *>(QStringLiteral("bcancelar")))
        close->setText(QStringLiteral("ESC | Fechar"));
    return fields;
}

void shortcut(QWidget *window, int key, QPushButton *target)
{
    auto *action = new QAction(window);
    action->setShortcut(QKeySequence(key));
    // The key works wherever the focus is in the window, and click does nothing while the button
    // is disabled.
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    QObject::connect(action, &QAction::triggered, target, &QPushButton::click);
}

} // namespace kd::bank::detail
