// A workstation closing the workshop's order 000124 of customer 000007 (one service of 200,00,
// all on credit in two) into register 000001 on the test server: reads the database to reach
// from its standard input, then the step of the closing at which it says "step" and waits for
// a line (to be killed, or let go); "none" never stops. It ends saying "done".
#include "../../../sales/terminalprocess.h"
#include "frame/codifica.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "serviceorders/closing/osclosing.h"
#include "serviceorders/order/osworkingset.h"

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
        kd::frame::Codifica codes(params);
        kd::db::Dataset registers(connection,
                                  QStringLiteral("select * from c000045 where codigo = '000001'"));
        registers.open();
        using kd::serviceorders::OsWorkingSet;
        OsWorkingSet set = OsWorkingSet::read(connection, QStringLiteral("000124"),
                                              kd::serviceorders::OsKind::AutoRepair);
        kd::serviceorders::OsClosingInput input;
        input.payments.subtotal = input.payments.total = 200.0;
        input.payments.crediario = 200.0;
        input.autoRepair = true;
        input.instalments = kd::serviceorders::monthlyPlan(set.code(), QDate(2026, 3, 9), 200.0,
                                                           2);
        kd::serviceorders::OsClosingWriter writer(
            connection, kd::cash::CurrentRegister(connection, registers),
            [&codes](const QString &counter) { return codes.codifica(counter); });
        bool stopped = false;
        writer.setStepHook([&](const QString &step) {
            if (stopped || step != stopAt)
                return;
            stopped = true;
            std::printf("step\n");
            std::fflush(stdout);
            in.readLine();
        });
        writer.write(set, input);
        std::printf("done\n");
        std::fflush(stdout);
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
