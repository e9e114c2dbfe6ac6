#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace kd::testing {

// A usual shop monitor, less a task bar and the title bar: the window fits it with its bar
// in sight, and at that size it needs no sideways scroll, even where it scrolls down.
// KARDOMIR_SCREENS names a folder for a picture of it, to look at.
inline void expectFitsAShopScreen(QDialog &window, const QString &name)
{
    const QSize shop(1366, 768 - 40 - 30);
    EXPECT_LE(window.minimumSizeHint().height(), shop.height());
    EXPECT_LE(window.minimumSizeHint().width(), shop.width());
    window.show();
    QApplication::processEvents();
    const QRect room = window.screen()->availableGeometry();
    if (room.width() >= shop.width() && room.height() >= shop.height()) {
        EXPECT_LE(window.height(), room.height());
        EXPECT_LE(window.width(), room.width());
    }
    window.resize(shop);
    QApplication::processEvents();
    for (const QScrollArea *area : window.findChildren<QScrollArea *>())
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0)
            << area->widget()->width() << " of " << area->viewport()->width();
    auto *close = window.findChild<QPushButton *>(QStringLiteral("bfechar"));
    ASSERT_TRUE(close && close->isVisible());
    EXPECT_TRUE(window.rect().contains(close->mapTo(&window, close->rect().bottomRight())));
    const QString screens = qEnvironmentVariable("KARDOMIR_SCREENS");
    if (!screens.isEmpty()) {
        QDir().mkpath(screens);
        window.grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    window.hide();
}

} // namespace kd::testing
