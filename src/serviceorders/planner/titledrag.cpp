/*
 * Moves a window by a part of itself: a left press stores the grip offset in the caller's `from`,
 * and later moves subtract it, so the same `from` must serve both events.
 */
#include "serviceorders/planner/titledrag.h"

#include <QMouseEvent>
#include <QWidget>

namespace kd::serviceorders {

void dragByTitle(QWidget &window, QEvent *event, QPoint &from)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            from = mouse->globalPosition().toPoint() - window.frameGeometry().topLeft();
    } else if (event->type() == QEvent::MouseMove) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() & Qt::LeftButton)
            window.move(mouse->globalPosition().toPoint() - from);
    }
}

} // namespace kd::serviceorders
