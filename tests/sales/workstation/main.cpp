// A sale terminal that is killed in the middle of a sale: reads the database to reach from
// its standard input (so no password shows in the process list), confirms a serial line and
// a grid line on terminal "0001", says "lines", then waits to be killed.
#include "../terminalprocess.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "sales/counter/saleworktable.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    try {
        kd::db::Connection connection(QStringLiteral("terminal"), params);
        connection.open();
        kd::sales::SaleWorkTable table(connection, QStringLiteral("0001"));
        table.openSale();
        kd::sales::WorkLine serial;
        serial.codproduto = QStringLiteral("000010");
        serial.serial = QStringLiteral("SN-KILL");
        serial.codgrade = QStringLiteral("000100");
        serial.qtde = 1;
        serial.tipo = kd::sales::SerialSale;
        table.addLine(serial);
        kd::sales::WorkLine cell;
        cell.codproduto = QStringLiteral("000020");
        cell.serial = QStringLiteral("M");
        cell.codgrade = QStringLiteral("000200");
        cell.qtde = 2;
        cell.tipo = kd::sales::GridSale;
        table.addLine(cell);
        std::printf("lines\n");
        std::fflush(stdout);
        in.readLine(); // killed here
        return 0;
    } catch (const kd::db::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
