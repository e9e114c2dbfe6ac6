/*
 * Moves the focus along a list of controls on Enter. One filter object watches the linked controls
 * and looks up the successor of the one that received the key.
 */
#include "platform/ui/enterchain.h"

#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace kd::ui {

namespace {

class EnterChain : public QObject
{
public:
    explicit EnterChain(QObject *owner)
        : QObject(owner)
    {
    }

    void link(QWidget *from, QWidget *to)
    {
        m_next.insert(from, to);
        from->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // A successor already destroyed reads as null here, and Enter then goes on to the control
        // itself.
        const QPointer<QWidget> next = m_next.value(watched);
        if (next.isNull())
            return false;
        next->setFocus(Qt::TabFocusReason);
        // Swallows the key, so that a dialog's default button does not act on it too.
        return true;
    }

private:
    QHash<QObject *, QPointer<QWidget>> m_next;
};

} // namespace

void chainEnter(const QList<QWidget *> &controls)
{
    if (controls.size() < 2)
        return;
    // Owned by the first control: the whole chain ends when that one is destroyed.
    auto *chain = new EnterChain(controls.first());
    for (int i = 0; i + 1 < controls.size(); ++i)
        chain->link(controls.at(i), controls.at(i + 1));
}

} // namespace kd::ui
