// One workstation of the stock documents' server tests. Reads the database to reach and its
// task from standard input (no password in the process list), says "ready" and waits for
// "go", then:
// - "finalise": finalises write-off 000012 (two lines of product 000010) and, after its
//   first ledger row, says "row 1" and waits for a line it never gets (the test kills it);
// - "generate": generates the inventory 12/2025 and says "generated <n>" or "refused".
#include "../../../sales/terminalprocess.h"
#include "frame/codifica.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "stock/documents/inventorybook.h"
#include "stock/documents/writeoff.h"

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
        kd::frame::Codifica codes(params);
        std::printf("ready\n");
        std::fflush(stdout);
        if (in.readLine() != QLatin1String("go"))
            return 2;
        if (task == QLatin1String("finalise")) {
            kd::stock::WriteOffStore store(
                connection, [&codes](const QString &counter) { return codes.codifica(counter); },
                {});
            store.setAfterMovementHook([&in](int row) {
                std::printf("row %d\n", row);
                std::fflush(stdout);
                in.readLine();
            });
            kd::stock::WriteOff doc;
            doc.codigo = QStringLiteral("000012");
            doc.data = QDateTime(QDate(2025, 6, 2), QTime(0, 0));
            doc.tipo = kd::stock::WriteOff::Oficina;
            for (double qtde : {3.0, 2.0}) {
                kd::stock::WriteOffLine line;
                line.codproduto = QStringLiteral("000010");
                line.produto = QStringLiteral("CAFE");
                line.qtde = qtde;
                doc.lines << line;
            }
            store.save(doc, true, true);
            std::printf("saved\n");
            return 0;
        }
        kd::stock::InventoryBook book(connection, 2025, 12);
        try {
            std::printf("generated %d\n",
                        book.generate(false, QDate(2025, 12, 31), QDate(2026, 1, 1)));
        } catch (const kd::stock::InventoryAlreadyGenerated &) {
            std::printf("refused\n");
        }
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
