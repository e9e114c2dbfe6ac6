/*
 * Asks for one amount and writes it as a supply or a bleed of the cash day, as the constructor's
 * flag says. The button and F2 both lead to gravar, which checks the number boxes, calls CashDay
 * and then closes the dialog with a result telling whether the movement was written.
 */
#include "treasury/cash/cashamountform.h"

#include "platform/dialogs/dialogs.h"
#include "platform/ui/numberboxes.h"
#include "treasury/cash/cashday.h"
#include "treasury/cash/cashformparts.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::cash {

CashAmountForm::CashAmountForm(frame::Tfrmmodulo &modulo, const QString &title,
                               const QString &caption, bool supply, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_supply(supply)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setReadOnly(true);
    m_edit1->setFocusPolicy(Qt::NoFocus);
    // Read once, for display: gravar doesn't take the register from this text but gives CashDay
    // the data module.
    m_edit1->setText(CurrentRegister(modulo).code());
    form->addRow(QStringLiteral("Caixa:"), m_edit1);
    m_amount = makeAmountEdit(this, QStringLiteral("rvalor"), caption);
    form->addRow(caption, m_amount);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    m_bgravar = makeButton(this, QStringLiteral("bgravar"), QStringLiteral("F2 | Gravar"));
    QPushButton *cancelar = makeButton(this, QStringLiteral("bcancelar"),
                                       QStringLiteral("ESC | Cancelar"));
    buttons->addStretch(1);
    buttons->addWidget(m_bgravar);
    buttons->addWidget(cancelar);
    layout->addLayout(buttons);
    moveOnEnter(m_amount, m_bgravar);
    connect(m_bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *gravarAction = new QAction(QStringLiteral("Gravar"), this);
    gravarAction->setObjectName(QStringLiteral("Gravar1"));
    gravarAction->setShortcut(Qt::Key_F2);
    connect(gravarAction, &QAction::triggered, this, [this] { gravar(); });
    addAction(gravarAction);
    // It carries no shortcut because QDialog already rejects on Escape; it is there for the
    // context menu, which ActionsContextMenu below builds from the window's actions.
    auto *cancelarAction = new QAction(QStringLiteral("Cancelar"), this);
    cancelarAction->setObjectName(QStringLiteral("Cancelar1"));
    connect(cancelarAction, &QAction::triggered, this, &QDialog::reject);
    addAction(cancelarAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool CashAmountForm::gravar()
{
    // A failed check returns with the dialog still open, so the amount can be corrected. Past this
    // point a refusal or a kd::Error closes it.
    if (!ui::checkNumberBoxes(this))
        return false;
    bool written = false;
    try {
        CashDay day(m_modulo);
        if (m_supply)
            day.supply(amountOf(m_amount));
        else
            day.bleed(amountOf(m_amount));
        // Reached when supply or bleed has returned without throwing, so a refusal or an error
        // leaves the flag false.
        written = true;
    } catch (const CashDayRefusal &refusal) {
        // A refusal shows its own text, while a kd::Error gets a general message without its
        // detail.
        dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"), refusal.text());
    } catch (const kd::Error &) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Houve falha nesta função! Este processo foi cancelado!"));
    }
    // Callers using exec() see Accepted for a written movement and Rejected for a failed one, the
    // same result as cancelling.
    if (written)
        accept();
    else
        reject();
    return written;
}

} // namespace kd::cash
