// A workstation on the test server acting on purchase order 000900 of supplier 000012: reads
// the database to reach from its standard input (no password in the process list), then a
// command: "save <step>" writes the order with two items and a grid row, "state <from> <to>
// <step>" changes its state. At the writer's step it says "step" and waits for a line (to be
// killed, or let go); "none" never stops. It ends saying "done", "changed" or "unchanged".
#include "../../../sales/terminalprocess.h"
#include "platform/db/connection.h"
#include "purchasing/orders/purchaseorderwriter.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

using kd::purchasing::orders::OrderGridRow;
using kd::purchasing::orders::OrderItem;
using kd::purchasing::orders::PurchaseOrder;
using kd::purchasing::orders::PurchaseOrderWriter;

OrderItem orderItem(const QString &code, double qtde, double unitario)
{
    OrderItem item;
    item.set(QStringLiteral("CODIGO"), code);
    item.set(QStringLiteral("CODPRODUTO"), QStringLiteral("000040"));
    item.set(QStringLiteral("QTDE"), qtde);
    item.set(QStringLiteral("UNITARIO"), unitario);
    item.set(QStringLiteral("RECEBIDO"), 0.0);
    item.computeTotal();
    return item;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    const QStringList command = in.readLine().split(QLatin1Char(' '));
    const QString stopAt = command.last();
    try {
        kd::db::Connection connection(QStringLiteral("terminal"), params);
        connection.open();
        PurchaseOrderWriter writer(connection, {});
        const char *names[] = {"Header", "Items", "Grid", "State"};
        bool stopped = false;
        writer.setStepHook([&](PurchaseOrderWriter::Step step) {
            if (stopped || stopAt != QLatin1String(names[int(step)]))
                return;
            stopped = true;
            std::printf("step\n");
            std::fflush(stdout);
            in.readLine();
        });
        if (command.value(0) == QLatin1String("state")) {
            const bool changed = writer.changeState(
                QStringLiteral("000900"), command.value(1).toInt(), command.value(2).toInt());
            std::printf(changed ? "changed\n" : "unchanged\n");
            std::fflush(stdout);
            return 0;
        }
        PurchaseOrder order = PurchaseOrder::fresh(QStringLiteral("000900"));
        order.header.set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000012"));
        order.items << orderItem(QStringLiteral("000801"), 4, 12.5)
                    << orderItem(QStringLiteral("000802"), 2, 12.5);
        order.items[0].grid << OrderGridRow{QStringLiteral("000701"), QStringLiteral("000501"),
                                            QStringLiteral("38"), 4, 0};
        writer.save(order);
        std::printf("done\n");
        std::fflush(stdout);
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
