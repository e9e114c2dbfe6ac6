/*
 * Polls a timer for the active modal window and hands it to a handler until one is accepted, or
 * rejects the open dialog once the allowed time is spent.
 */
#include "platform/ui/modalrunner.h"

namespace kd::ui {

namespace {
constexpr int kPollMs = 10;
} // namespace

ModalRunner::ModalRunner(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &ModalRunner::poll);
}

ModalRunner::~ModalRunner()
{
    stop();
}

void ModalRunner::start(std::function<bool(QWidget *)> handler, int timeoutMs)
{
    m_handler = std::move(handler);
    m_remainingMs = timeoutMs;
    m_called = false;
    m_timedOut = false;
    m_timer.start();
}

void ModalRunner::stop()
{
    m_timer.stop();
}

void ModalRunner::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && m_handler && m_handler(modal)) {
        m_called = true;
        stop();
        return;
    }
    // Time is counted in polls, not by a clock: 10000 ms is spent after 1000 polls without a
    // match.
    m_remainingMs -= kPollMs;
    if (m_remainingMs > 0)
        return;
    stop();
    m_timedOut = true;
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
}

} // namespace kd::ui
