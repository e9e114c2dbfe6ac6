// One workstation of the delivery server tests. Reads the database to reach and its task from
// standard input (no password in the process list), says "ready" and waits for "go", then
// delivers to customer 000001 what each of its pending lines still owes:
// - "deliver": after its inserts says "inserted" and waits for a line, then says "done", or
//   "refused" when the balance was gone;
// - "kill": after its second insert says "row 2" and waits for a line it never gets.
#include "../../sales/terminalprocess.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "salesdocs/delivery/deliverycontrol.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    const QString task = in.readLine();
    try {
        kd::db::Connection connection(QStringLiteral("workstation"), params);
        connection.open();
        QList<kd::salesdocs::LaterDeliveryLine> lines;
        for (const kd::salesdocs::PendingLine &p :
             kd::salesdocs::pendingLines(connection, QStringLiteral("000001"), true)) {
            kd::salesdocs::LaterDeliveryLine l;
            l.codvenda = p.codvenda;
            l.dataVenda = p.dataVenda;
            l.codigo = p.codproduto;
            l.vendido = p.vendido;
            l.jaEntregue = p.entregue;
            kd::salesdocs::setToDeliver(l, p.saldo);
            lines << l;
        }
        std::printf("ready\n");
        std::fflush(stdout);
        if (in.readLine() != QLatin1String("go"))
            return 2;
        kd::salesdocs::LaterDeliveryWriter writer(connection);
        const bool kill = task == QLatin1String("kill");
        writer.setAfterInsert([&](int n) {
            if (kill && n == 2) {
                std::printf("row 2\n");
                std::fflush(stdout);
                in.readLine();
            }
        });
        bool told = false;
        writer.setUserLog([&](const QString &, int) {
            // Inside the unit of work, after the inserts.
            if (!kill && !told) {
                told = true;
                std::printf("inserted\n");
                std::fflush(stdout);
                in.readLine();
            }
        });
        try {
            writer.record(QStringLiteral("000001"), QStringLiteral("JOSE"), lines,
                          QDateTime::currentDateTime());
            std::printf("done\n");
        } catch (const kd::salesdocs::InsufficientBalance &) {
            std::printf("refused\n");
        }
        std::fflush(stdout);
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
