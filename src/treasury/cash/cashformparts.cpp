/*
 * Builds the money fields and buttons of the cash dialogs and converts between a field's text and
 * a double. Editable and read-only fields share makeAmountEdit and setAmount, so both show amounts
 * in the same format. Enter is handled by an event filter placed on the source widget.
 */
#include "treasury/cash/cashformparts.h"

#include "platform/text/numberformat.h"
#include "platform/ui/focuscolor.h"
#include "platform/ui/numberboxes.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace kd::cash {

namespace {

// Owned by the widget it watches, so it is deleted along with it. The target is held by a
// QPointer, which becomes null when that widget is destroyed; the key then passes through as
// usual.
class EnterMover : public QObject
{
public:
    EnterMover(QWidget *from, QWidget *to)
        : QObject(from)
        , m_to(to)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !m_to)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_to->setFocus(Qt::TabFocusReason);
        // Swallows the key, so that Enter neither reaches the field nor presses a dialog's default
        // button.
        return true;
    }

private:
    QPointer<QWidget> m_to;
};

} // namespace

QLineEdit *makeAmountEdit(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    ui::makeNumberBox(edit, caption.isEmpty() ? objectName : caption,
                      text::NumberRule::signedAmount());
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAmount(edit, 0.0);
    ui::installFocusColor(edit);
    return edit;
}

QLineEdit *makeAmountView(QWidget *parent, const QString &objectName)
{
    QLineEdit *edit = makeAmountEdit(parent, objectName);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

double amountOf(const QLineEdit *edit)
{
    return ui::boxMoney(edit).toDouble();
}

void setAmount(QLineEdit *edit, double value)
{
    // Rounds first, then formats: 1234.5 shows as "1.234,50".
    edit->setText(text::formatFloat(QStringLiteral("###,###,##0.00"), text::Arredondar(2, value)));
}

QPushButton *makeButton(QWidget *parent, const QString &objectName, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

void moveOnEnter(QWidget *from, QWidget *to)
{
    from->installEventFilter(new EnterMover(from, to));
}

} // namespace kd::cash
