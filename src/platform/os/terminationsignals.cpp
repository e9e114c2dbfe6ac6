#include "platform/os/terminationsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kd::os {

namespace {

// The handler may only do what is safe inside a signal: it writes one byte to this pair, whose
// other end the event loop watches.
int g_pair[2] = {-1, -1};
bool g_taken = false;

extern "C" void onTerminationSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pair[1], &byte, 1);
    errno = saved;
}

void takeSignals()
{
    char bytes[16];
    while (::read(g_pair[0], bytes, sizeof bytes) > 0) {
    }
    g_taken = true;
    QCoreApplication::exit(0);
}

} // namespace

void quitOnTerminationSignals()
{
    if (g_pair[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pair) != 0)
            return;
        auto *notifier = new QSocketNotifier(g_pair[0], QSocketNotifier::Read,
                                             QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { takeSignals(); });
    }
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

bool terminationSignalTaken()
{
    return g_taken;
}

} // namespace kd::os
