#pragma once

#include <QByteArray>

#include <chrono>
#include <functional>
#include <thread>

namespace kd::companies::detail {

// How the output and the state of a started Firebird service are read.
struct ServiceReading
{
    // The next line of output; empty when there is none, whether at the end or only for now.
    std::function<QByteArray()> readLine;
    // Whether the engine still runs the service.
    std::function<bool()> running;
    // The time, and the pause between two polls of a quiet service: the machine's, unless a
    // test gives its own.
    std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
    std::function<void()> pause = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
};

// Reads a started service's output and returns only once the engine says the service has
// finished: its last line may come before its last step (a restore brings the new database
// online after it), so an empty line alone proves nothing. Throws kd::db::Error when the
// service is still running quietLimit after its last line.
void waitForServiceEnd(const ServiceReading &reading, std::chrono::milliseconds quietLimit);

} // namespace kd::companies::detail
