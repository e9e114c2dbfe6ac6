// An exception thrown by a handler ends the event, not the program: the user reads a
// kd::Error's own text, anything else is logged and shown as an unexpected error.
#include "platform/dialogs/scopeddialogscript.h"
#include "platform/error/error.h"
#include "platform/text/numberformat.h"
#include "platform/ui/guardedapplication.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using kd::dialogs::Button;
using kd::dialogs::Icon;
using kd::dialogs::ScopedDialogScript;
using kd::ui::GuardedApplication;

// Global because a Qt message handler is a plain function and cannot capture the fixture.
QStringList g_logged;

void keepLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_logged.append(text);
}

// One kind of exception with what the user and the log must see of it. The same rows drive both
// tests, once through a click and once through a queued call.
struct Thrown
{
    const char *name;
    std::function<void()> raise;
    QString shown;    // the message box's text
    QString inTheLog; // a part of the logged line; empty: nothing logged
};

class EventGuardTest : public ::testing::TestWithParam<Thrown>
{
protected:
    void SetUp() override
    {
        g_logged.clear();
        // The handler is process-wide. The previous one is kept and put back in TearDown, so that
        // later tests log as before.
        m_previousHandler = qInstallMessageHandler(keepLog);
    }
    void TearDown() override { qInstallMessageHandler(m_previousHandler); }

    QtMessageHandler m_previousHandler = nullptr;
};

TEST_P(EventGuardTest, AClickThatThrowsIsReportedAndTheNextClickRuns)
{
    // The guard belongs to the application object, so the test program must have created this
    // class. With a plain QApplication the exceptions below would not be caught.
    ASSERT_NE(dynamic_cast<GuardedApplication *>(QCoreApplication::instance()), nullptr);
    QWidget window;
    auto *failing = new QPushButton(QStringLiteral("Gravar"), &window);
    auto *next = new QPushButton(QStringLiteral("Sair"), &window);
    next->move(0, 40);
    // GetParam is static, so the lambda can call it without capturing the test.
    QObject::connect(failing, &QPushButton::clicked, [] { GetParam().raise(); });
    int nextClicks = 0;
    QObject::connect(next, &QPushButton::clicked, [&nextClicks] { ++nextClicks; });
    window.show();

    ScopedDialogScript script;
    // The message box opens while the click is being handled, so its answer must be scripted
    // beforehand. One answer is enough, as one box is expected.
    script.answer(Button::Ok);
    QTest::mouseClick(failing, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);

    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].icon, Icon::Critical);
    EXPECT_EQ(script.calls()[0].text, GetParam().shown);
    // The second click shows that the first exception ended its own event and left the application
    // working.
    EXPECT_EQ(nextClicks, 1);
    const QString log = g_logged.join(QLatin1Char('\n'));
    // An empty inTheLog does not demand an empty log, since Qt may write messages of its own. It
    // demands that the unexpected-error text is absent.
    if (GetParam().inTheLog.isEmpty()) {
        EXPECT_FALSE(log.contains(GuardedApplication::unexpectedErrorText())) << log.toStdString();
    } else {
        EXPECT_TRUE(log.contains(GuardedApplication::unexpectedErrorText())) << log.toStdString();
        EXPECT_TRUE(log.contains(GetParam().inTheLog)) << log.toStdString();
    }
}

TEST_P(EventGuardTest, AQueuedCallThatThrowsLeavesTheNextOneToRun)
{
    bool nextRan = false;
    QMetaObject::invokeMethod(
        qApp, [] { GetParam().raise(); }, Qt::QueuedConnection);
    // Posted after the throwing call to the same receiver with equal priority, so it runs second.
    // It can set the flag only if the exception did not stop event delivery.
    QMetaObject::invokeMethod(
        qApp, [&nextRan] { nextRan = true; }, Qt::QueuedConnection);

    ScopedDialogScript script;
    script.answer(Button::Ok);
    // Nothing has run until here: both calls wait in the queue, which gives the script time to be
    // set up.
    QCoreApplication::processEvents();

    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].text, GetParam().shown);
    EXPECT_TRUE(nextRan);
}

// The NumberError row takes its expected text from an exception built with the same label and
// input, so a change of wording does not break it. The thrown 42 is no std::exception and has no
// text to log, hence the fixed word in its row. The names become part of the test names, so they
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    , EventGuardTest,
    ::testing::Values(
        Thrown{"KdError", [] { throw kd::Error(QStringLiteral("Arquivo não encontrado!")); },
               QStringLiteral("Arquivo não encontrado!"), QString()},
        // What a click handler reading a box meets most.
        Thrown{
            "NumberError",
            [] { (void)kd::text::readNumber(QStringLiteral("12,3,4"), QStringLiteral("Valor:")); },
            kd::text::NumberError(QStringLiteral("Valor:"), QStringLiteral("12,3,4")).text(),
            QString()},
        Thrown{"RuntimeError", [] { throw std::runtime_error("vector index out of range"); },
               GuardedApplication::unexpectedErrorText(),
               QStringLiteral("vector index out of range")},
        Thrown{"Unknown", [] { throw 42; }, GuardedApplication::unexpectedErrorText(),
               QStringLiteral("desconhecida")}),
    [](const ::testing::TestParamInfo<Thrown> &info) { return std::string(info.param.name); });

} // namespace
