#pragma once

// The planner's borderless windows are moved by their title panel.

class QEvent;
class QPoint;
class QWidget;

namespace kd::serviceorders {

// A left press on the panel keeps where the pointer took hold of `window` (in `from`); a move
// with the left button held brings the window there. Other events pass untouched.
void dragByTitle(QWidget &window, QEvent *event, QPoint &from);

} // namespace kd::serviceorders
