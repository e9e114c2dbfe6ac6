#pragma once

// A workstation closing one service order into register 000001 on the test server: reads the
// database to reach from its standard input, then the step of the closing at which it says
// "step" and waits for a line (to be killed, or let go); "none" never stops. It ends saying
// "done". The order's code and customer follow on the next two lines (empty: 000123 and
// 000007); "ready" then waits for a line before the closing starts, so that two workstations
// can be let go together. What it closes, and how it is paid, is the caller's.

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

struct ClosingOrderCodes
{
    QString order;
    QString customer;
};

using ClosingOrder = std::function<serviceorders::OsWorkingSet(
    db::Connection &, serviceorders::OsClosingInput &, const ClosingOrderCodes &)>;

inline int runClosingWorkstation(int argc, char *argv[], const ClosingOrder &order)
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const db::ConnectionParams params = readTerminalParams(in);
    QString stopAt = in.readLine();
    ClosingOrderCodes codes{in.readLine().trimmed(), in.readLine().trimmed()};
    if (codes.order.isEmpty())
        codes.order = QStringLiteral("000123");
    if (codes.customer.isEmpty())
        codes.customer = QStringLiteral("000007");
    const bool waitsForGo = stopAt == QLatin1String("ready");
    if (waitsForGo)
        stopAt = QStringLiteral("none");
    try {
        db::Connection connection(QStringLiteral("workstation"), params);
        connection.open();
        frame::Codifica counters(params);
        db::Dataset registers(connection,
                              QStringLiteral("select * from c000045 where codigo = '000001'"));
        registers.open();
        serviceorders::OsClosingInput input;
        serviceorders::OsWorkingSet set = order(connection, input, codes);
        serviceorders::OsClosingWriter writer(
            connection, cash::CurrentRegister(connection, registers),
            [&counters](const QString &counter) { return counters.codifica(counter); });
        if (waitsForGo) {
            say(QStringLiteral("ready"));
            in.readLine();
        }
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
