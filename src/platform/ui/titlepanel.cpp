/*
 * Makes a widget the handle by which its top-level window is dragged, and builds the caption bar
 * of a borderless window on top of that. The work is done by an event filter parented to the panel
 * it watches, so it goes when the panel goes. A left press is first offered to the window system;
 * only if that declines does the filter move the window itself, until the button is released.
 */
#include "platform/ui/titlepanel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace kd::ui {

namespace {

class WindowDrag : public QObject
{
public:
    explicit WindowDrag(QWidget *panel)
        : QObject(panel)
        , m_panel(panel)
    {
        panel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_panel)
            return false;
        QWidget *window = m_panel->window();
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            QWindow *handle = window->windowHandle();
            if (handle && handle->startSystemMove())
                return true;
            m_dragging = true;
            // Keeps the grab point relative to the window: a press at (500, 300) with the window
            // at (450, 280) stores (50, 20), and moving to (510, 300) puts the window at (460,
            // 280).
            m_from = mouse->globalPosition().toPoint() - window->pos();
            return true;
        }
        case QEvent::MouseMove:
            if (!m_dragging)
                return false;
            window->move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_from);
            return true;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            return false;
        default:
            return false;
        }
    }

private:
    QWidget *m_panel;
    bool m_dragging = false;
    QPoint m_from;
};

} // namespace

QLabel *makeTitlePanel(QWidget *window, const QString &objectName)
{
    // Changing the flags hides a window already on screen, so call this before it is shown.
    window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
    auto *panel = new QLabel(window->windowTitle(), window);
    panel->setObjectName(objectName);
    panel->setStyleSheet(
        QStringLiteral("background: #1f4e79; color: white; font-weight: bold; padding: 4px;"));
    QObject::connect(window, &QWidget::windowTitleChanged, panel, &QLabel::setText);
    dragsWindow(panel);
    return panel;
}

void dragsWindow(QWidget *panel)
{
    new WindowDrag(panel);
}

} // namespace kd::ui
