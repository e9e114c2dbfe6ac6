/*
 * Routes the Enter keys of a prompt through one event filter, parented to the target button and
 * installed on the button and on each listed field. The watched object decides what happens: on a
 * field the focus moves on, on the button it is clicked.
 */
#include "presale/enterkey.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace kd::presale {

namespace {

class EnterToButton final : public QObject
{
public:
    explicit EnterToButton(QPushButton *target)
        : QObject(target)
        , m_target(target)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        if (watched == m_target) {
            // A disabled button is not clicked, but the key is still consumed below, so it does
            // not travel on to the dialog and its default button.
            if (m_target->isEnabled())
                m_target->click();
        } else {
            m_target->setFocus(Qt::TabFocusReason);
        }
        return true;
    }

private:
    QPushButton *m_target;
};

} // namespace

void enterGoesTo(QPushButton *target, std::initializer_list<QWidget *> fields)
{
    auto *filter = new EnterToButton(target);
    target->installEventFilter(filter);
    for (QWidget *field : fields)
        field->installEventFilter(filter);
}

} // namespace kd::presale
