// A workstation cancelling invoice 000001 locally: reads the database to reach from its
// standard input (no password in the process list), then the step at which it says "step"
// and waits to be killed ("none": it cancels and says "done").
#include "../../../sales/terminalprocess.h"
#include "invoicing/list/invoicecancellation.h"
#include "platform/db/connection.h"
#include "platform/error/error.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    const QString stopAt = in.readLine();
    try {
        kd::db::Connection connection(QStringLiteral("workstation"), params);
        connection.open();
        kd::invoicing::InvoiceCancellation cancellation(connection, [&](const QString &step) {
            if (step != stopAt)
                return;
            std::printf("step\n");
            std::fflush(stdout);
            in.readLine(); // killed here
        });
        cancellation.cancelLocally(QStringLiteral("000001"), QStringLiteral("motivo"));
        std::printf("done\n");
        std::fflush(stdout);
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
