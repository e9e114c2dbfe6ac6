// A workstation saving service order 000500 of customer 000007 (one service, serial SN-777 of
// product 000020) on the test server: reads the database to reach from its standard input, then
// the step of the writer at which it says "step" and waits for a line (to be killed, or let
// go); "none" never stops. It ends saying "done", or "taken" when the serial was sold meanwhile.
#include "../../../sales/terminalprocess.h"
#include "frame/codifica.h"
#include "platform/db/connection.h"
#include "serviceorders/order/osworkingset.h"
#include "serviceorders/order/oswriter.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    const QString orderCode = in.readLine();
    const QString stopAt = in.readLine();
    try {
        kd::db::Connection connection(QStringLiteral("workstation"), params);
        connection.open();
        kd::frame::Codifica codes(params);
        using kd::serviceorders::OsWorkingSet;
        OsWorkingSet set = OsWorkingSet::include(orderCode, QDate(2026, 3, 9));
        set.setValue(QStringLiteral("CODATENDENTE"), QStringLiteral("000001"));
        set.setValue(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"));
        set.addService(
            {QStringLiteral("000100"), QStringLiteral("REVISAO GERAL"), {}, {}, {}, 100.0});
        kd::serviceorders::OsProductLine line;
        line.codproduto = QStringLiteral("000020");
        line.produto = QStringLiteral("MODULO ELETRONICO");
        line.serial = QStringLiteral("SN-777");
        line.qtde = 1;
        line.unitario = line.total = 300.0;
        set.addProduct(line);
        kd::serviceorders::OsWriter writer(
            connection, [&codes](const QString &counter) { return codes.codifica(counter); });
        bool stopped = false;
        writer.setStepHook([&](const QString &step) {
            if (stopped || step != stopAt)
                return;
            stopped = true; // a run again after a lost race goes straight through
            std::printf("step\n");
            std::fflush(stdout);
            in.readLine();
        });
        writer.save(set);
        std::printf("done\n");
        std::fflush(stdout);
        return 0;
    } catch (const kd::serviceorders::SerialTaken &) {
        std::printf("taken\n");
        std::fflush(stdout);
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
