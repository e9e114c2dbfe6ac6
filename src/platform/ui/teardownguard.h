#pragma once

class QApplication;

namespace kd::ui {

// Qt hides a window from QDialog's (or QWidget's) destructor, after the window's own class
// and its members are gone. The box that had the focus then loses it, "finishes" its edit
// and runs handlers that read the half-destroyed window. Once installed, for every window
// whatever its class: from the moment such a window is hidden by its destructor, its
// widgets' focus changes are dropped and their signals blocked, since they go with it.
// A window deleted while hidden is left alone: its boxes lost the focus while it was whole.
// Installing twice changes nothing.
void installTeardownGuard(QApplication &app);

} // namespace kd::ui
