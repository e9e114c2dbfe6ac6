#pragma once

// KARDOMIR_SCREENS names a folder for pictures of the windows a road passes, to look at (run
// under a real display for real pixels); unset, nothing is written.

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace kd::testing {

inline void roadPicture(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("KARDOMIR_SCREENS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace kd::testing
