#include "registers/companies/servicewait.h"

#include "platform/db/error.h"

#include <QElapsedTimer>
#include <QString>

#include <thread>

namespace kd::companies::detail {

void waitForServiceEnd(const ServiceReading &reading, std::chrono::milliseconds quietLimit)
{
    QElapsedTimer quiet;
    quiet.start();
    for (;;) {
        if (!reading.readLine().isEmpty()) {
            quiet.restart();
            continue;
        }
        if (!reading.running()) {
            // What it wrote, or the error it ended with, since the line just read.
            while (!reading.readLine().isEmpty()) {
            }
            return;
        }
        if (quiet.hasExpired(quietLimit.count())) {
            throw db::Error(QStringLiteral("O serviço do Firebird não terminou em %1 segundos "
                                           "após a sua última mensagem.")
                                .arg(quietLimit.count() / 1000));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace kd::companies::detail
