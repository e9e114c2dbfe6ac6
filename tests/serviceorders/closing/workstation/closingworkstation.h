#pragma once

// A workstation closing one service order into register 000001 on the test server: reads the
// database to reach from its standard input, then the step of the closing at which it says
// "step" and waits for a line (to be killed, or let go); "none" never stops. It ends saying
// "done". What it closes, and how it is paid, is the caller's.

#include "../../../sales/terminalprocess.h"
#include "frame/codifica.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "serviceorders/closing/osclosing.h"
#include "serviceorders/order/osworkingset.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace kd::testing {

using ClosingOrder = std::function<serviceorders::OsWorkingSet(db::Connection &,
                                                               serviceorders::OsClosingInput &)>;

inline int runClosingWorkstation(int argc, char *argv[], const ClosingOrder &order)
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const db::ConnectionParams params = readTerminalParams(in);
    const QString stopAt = in.readLine();
    try {
        db::Connection connection(QStringLiteral("workstation"), params);
        connection.open();
        frame::Codifica codes(params);
        db::Dataset registers(connection,
                              QStringLiteral("select * from c000045 where codigo = '000001'"));
        registers.open();
        serviceorders::OsClosingInput input;
        serviceorders::OsWorkingSet set = order(connection, input);
        serviceorders::OsClosingWriter writer(
            connection, cash::CurrentRegister(connection, registers),
            [&codes](const QString &counter) { return codes.codifica(counter); });
        writer.setStepHook(stopAtStep(in, stopAt));
        writer.write(set, input);
        say(QStringLiteral("done"));
        return 0;
    } catch (const Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}

} // namespace kd::testing
