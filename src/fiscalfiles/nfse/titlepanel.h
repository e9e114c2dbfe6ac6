#pragma once

#include <QLabel>
#include <QPoint>

namespace kd::fiscalfiles::nfse {

// The title panel of a borderless window: pressing the left mouse button on it and moving
// drags the window.
class TitlePanel : public QLabel
{
    Q_OBJECT

public:
    explicit TitlePanel(const QString &text, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_dragging = false;
    QPoint m_offset;
};

// Puts a window in the middle of the screen it is on.
void centreOnScreen(QWidget &window);

} // namespace kd::fiscalfiles::nfse
