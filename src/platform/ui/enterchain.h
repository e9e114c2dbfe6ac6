#pragma once

// Enter (or the keypad's Enter) in one control of a list moves the focus to the next one; the
// last control of the list is where Enter in the one before it lands (often a button, which
// Enter then does not press).

#include <QList>

class QWidget;

namespace kd::ui {

void chainEnter(const QList<QWidget *> &controls);

} // namespace kd::ui
