#pragma once

// Lets the event loop run until the condition holds: what a register does after a click by a
// queued call (the cancel's follow-up, a register opened in change mode, closing after the
// save) is waited for, not slept over. False when five seconds pass without it.

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace kd::testing {

inline bool processEventsUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace kd::testing
