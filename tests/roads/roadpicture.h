#pragma once

// KARDOMIR_SCREENS names a folder for pictures of the windows a road passes, to look at (run
// under a real display for real pixels); unset, nothing is written.

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace kd::testing {

// How long a road waits for a window it opens: a loaded machine writes slowly, and a window
// shown after its runner gave up would wait for a person.
inline constexpr int kRoadWait = 120000;

inline void roadPicture(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("KARDOMIR_SCREENS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace kd::testing
