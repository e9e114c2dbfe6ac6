#pragma once

// The title panel of a borderless window: the window's caption on a coloured bar, and a
// left-button drag on it moves the window (through the window system's own move where it
// offers one, else by following the mouse).

#include <QString>

class QLabel;
class QWidget;

namespace kd::ui {

// Makes `window` borderless and returns its title panel, showing the window's title, for
// the caller to place at the top of its layout.
QLabel *makeTitlePanel(QWidget *window, const QString &objectName);

// A left-button drag on `panel` moves the window it belongs to.
void dragsWindow(QWidget *panel);

} // namespace kd::ui
