// A workstation closing service order 000123 of customer 000007 (one service of 150,00: 50 in
// cash, 100 on credit in two, a periodic service) into register 000001 on the test server:
// reads the database to reach from its standard input, then the step of the closing at which
// it says "step" and waits for a line (to be killed, or let go); "none" never stops. It ends
// saying "done".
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
        OsWorkingSet set = OsWorkingSet::include(QStringLiteral("000123"), QDate(2026, 3, 9));
        set.setValue(QStringLiteral("CODATENDENTE"), QStringLiteral("000001"));
        set.setValue(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"));
        set.addService(
            {QStringLiteral("000100"), QStringLiteral("REVISAO GERAL"), {}, {}, {}, 150.0});
        kd::serviceorders::OsClosingInput input;
        input.payments.subtotal = input.payments.total = 150.0;
        input.payments.dinheiro = 50.0;
        input.payments.crediario = 100.0;
        input.instalments = kd::serviceorders::monthlyPlan(set.code(), QDate(2026, 3, 9), 100.0,
                                                           2);
        input.periodic = true;
        input.periodDays = 30;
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
