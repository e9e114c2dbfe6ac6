#pragma once

// KARDOMIR_SCREENS names a folder for pictures of the windows a road passes, to look at (run
// under a real display for real pixels); unset, nothing is written.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QTest>
#include <QWidget>

namespace kd::testing {

// How long a road waits for a window it opens: a loaded machine writes slowly, and a window
// shown after its runner gave up would wait for a person.
inline constexpr int kRoadWait = 120000;

// Waits for the event that makes `window` the application's active window. Keys that move
// the focus act only in the active window, and the offscreen platform activates a shown
// window in an event of its own that may come after QTest::qWaitForWindowActive returned:
// that platform has no activation of its own to wait for, so there it waits for exposure.
[[nodiscard]] inline bool waitUntilActive(QWidget &window)
{
    return QTest::qWaitFor([&window] { return window.isActiveWindow(); }, kRoadWait);
}

inline void roadPicture(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("KARDOMIR_SCREENS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace kd::testing
