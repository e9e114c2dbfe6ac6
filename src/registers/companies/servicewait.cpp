/*
 * Polls a running Firebird service through the callbacks of ServiceReading until it reports its
 * end, draining its output on the way and giving up after too long a silence.
 */
#include "registers/companies/servicewait.h"

#include "platform/db/error.h"

#include <QString>

namespace kd::companies::detail {

void waitForServiceEnd(const ServiceReading &reading, std::chrono::milliseconds quietLimit)
{
    auto lastLine = reading.now();
    for (;;) {
        // A line restarts the quiet clock and skips the pause, so steady output is read without
        // delay.
        if (!reading.readLine().isEmpty()) {
            lastLine = reading.now();
            continue;
        }
        if (!reading.running()) {
            // What it wrote, or the error it ended with, since the line just read.
            while (!reading.readLine().isEmpty()) {
            }
            return;
        }
        if (reading.now() - lastLine > quietLimit) {
            throw db::Error(QStringLiteral("O serviço do Firebird não terminou em %1 segundos "
                                           "após a sua última mensagem.")
                                .arg(quietLimit.count() / 1000));
        }
        reading.pause();
    }
}

} // namespace kd::companies::detail
