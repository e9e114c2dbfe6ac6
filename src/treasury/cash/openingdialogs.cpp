/*
 * Builds the widgets that the cash opening and closing dialogs have in common: a date field in one
 * of two forms and the confirm and cancel pair. Each widget is created under the parent passed in,
 * so Qt deletes it with that parent. The buttons, the context-menu entries and F2 lead to the
 * caller's callback or to the dialog's reject(); nothing is validated or stored here.
 */
#include "treasury/cash/openingdialogs.h"

#include "platform/ui/datebox.h"
#include "platform/ui/focuscolor.h"
#include "treasury/cash/cashformparts.h"

#include <QAction>
#include <QBoxLayout>
#include <QDateEdit>
#include <QDialog>
#include <QPushButton>

namespace kd::cash {

QDateEdit *makeDateEdit(QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QStringLiteral("edata"));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    ui::installFocusColor(edit);
    return edit;
}

ui::DateBox *makeDateBox(QWidget *parent)
{
    auto *box = new ui::DateBox(QStringLiteral("Data Caixa:"), parent);
    box->setObjectName(QStringLiteral("edata"));
    ui::installFocusColor(box);
    return box;
}

QPushButton *addConfirmButtons(QDialog *dialog, QBoxLayout *layout,
                               const std::function<void()> &confirm)
{
    auto *buttons = new QHBoxLayout;
    QPushButton *bconfirmar = makeButton(dialog, QStringLiteral("bconfirmar"),
                                         QStringLiteral("F2 | Confirmar"));
    QPushButton *bcancelar = makeButton(dialog, QStringLiteral("bcancelar"),
                                        QStringLiteral("ESC | Cancelar"));
    buttons->addStretch(1);
    buttons->addWidget(bconfirmar);
    buttons->addWidget(bcancelar);
    layout->addLayout(buttons);
    // The callback is captured by value because the caller's std::function may be gone when the
    // click comes; with the dialog as context, the connection ends with it.
    QObject::connect(bconfirmar, &QPushButton::clicked, dialog, [confirm] { confirm(); });
    QObject::connect(bcancelar, &QPushButton::clicked, dialog, &QDialog::reject);

    auto *gravar = new QAction(QStringLiteral("Gravar"), dialog);
    gravar->setObjectName(QStringLiteral("Gravar1"));
    gravar->setShortcut(Qt::Key_F2);
    QObject::connect(gravar, &QAction::triggered, dialog, [bconfirmar, confirm] {
        // Leaving the field first writes what was typed.
        bconfirmar->setFocus();
        confirm();
    });
    dialog->addAction(gravar);
    auto *cancelar = new QAction(QStringLiteral("Cancelar"), dialog);
    cancelar->setObjectName(QStringLiteral("Cancelar1"));
    // No shortcut is set on this entry: QDialog itself turns Esc into reject().
    QObject::connect(cancelar, &QAction::triggered, dialog, &QDialog::reject);
    dialog->addAction(cancelar);
    dialog->setContextMenuPolicy(Qt::ActionsContextMenu);
    return bconfirmar;
}

} // namespace kd::cash
