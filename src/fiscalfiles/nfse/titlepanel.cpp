/*
 * Lets a window without a system frame be dragged by a label and centres windows on their screen;
 * a left press records the grip, moves follow it and a release ends it.
 */
#include "fiscalfiles/nfse/titlepanel.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace kd::fiscalfiles::nfse {

TitlePanel::TitlePanel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("background:#1f3a5f;color:white;font-weight:bold;padding:6px"));
}

void TitlePanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(event);
    m_dragging = true;
    // The grip stays constant during the drag: a press at (500, 210) on a window at (400, 200)
    // gives (100, 10), so a cursor at (520, 230) puts the window at (420, 220).
    m_offset = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    event->accept();
}

void TitlePanel::mouseMoveEvent(QMouseEvent *event)
{
    // The held buttons are tested too, so a drag stops even when its release event never arrived
    // here.
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return QLabel::mouseMoveEvent(event);
    window()->move(event->globalPosition().toPoint() - m_offset);
    event->accept();
}

void TitlePanel::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QLabel::mouseReleaseEvent(event);
}

void centreOnScreen(QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

} // namespace kd::fiscalfiles::nfse
