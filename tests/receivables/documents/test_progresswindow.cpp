/*
 * Checks the object that drives a progress window through a caller's loop: step() advances the bar
 * and caption and says whether to carry on, while finish() or a cancel lets go of the window,
 * after which window() is null.
 */
#include "receivables/documents/tfrmprocesso.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using kd::receivables::ProgressPass;
using kd::receivables::Tfrmprocesso;

TEST(ProgressWindow, APassAdvancesOnePartPerRowAndClosesAtTheEnd)
{
    // QPointer turns null when the window is destroyed, so it can be checked after the pass has
    // gone.
    QPointer<Tfrmprocesso> window;
    {
        ProgressPass pass(3, nullptr);
        window = pass.window();
        ASSERT_TRUE(window);
        EXPECT_FALSE(window->isModal());
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->p()->isTextVisible());
        EXPECT_EQ(window->TotalParts(), 3);
        EXPECT_EQ(window->PartsComplete(), 0);
        EXPECT_TRUE(pass.step(QStringLiteral("000001 | ANA MARIA")));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Processando...  000001 | ANA MARIA"));
        EXPECT_EQ(window->PartsComplete(), 1);
        pass.finish();
        EXPECT_EQ(pass.window(), nullptr);
    }
    // It frees itself once the events run.
    QTest::qWait(20);
    // A nested event loop may leave deferred deletes waiting, so they are delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST(ProgressWindow, CancelarStopsTheCallersPass)
{
    ProgressPass pass(1000, nullptr);
    int done = 0;
    for (int row = 0; row < 1000; ++row) {
        // Rows 0 and 1 are counted; the click makes the step for row 2 return false, so done stays
        // at 2.
        if (row == 2)
            QTest::mouseClick(pass.window()->bcancelar(), Qt::LeftButton);
        if (!pass.step(QString::number(row)))
            break;
        ++done;
    }
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(pass.cancelled());
    EXPECT_EQ(pass.window(), nullptr);
    pass.finish(); // nothing left to touch
}
