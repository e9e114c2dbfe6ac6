#pragma once

#include <QColor>

class QWidget;

namespace kd::ui {

// The light yellow of the field that has the focus in the shop's windows.
QColor focusColor();

// Paints the field focusColor() while it has the focus and gives it back the colours it had
// (the window's) when it loses it. Installing twice changes nothing.
void installFocusColor(QWidget *field);

// installFocusColor on every edit field under root: line edits, combo boxes, spin and date
// edits, text edits.
void installFocusColors(QWidget *root);

} // namespace kd::ui
