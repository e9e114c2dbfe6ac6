// One workstation of the production server tests. Reads the database to reach and its task
// from standard input (no password in the process list), says "ready" and waits for "go",
// then:
// - "process": processes batch 0000000001 and, after its raw-material rows, says "raw" and
//   waits for a line it never gets (the test kills it);
// - "fault": processes it with a failure at the same point and says the error's text;
// - "save": saves a new batch of product 000030 under the proposed number and says it.
#include "../../../sales/terminalprocess.h"
#include "frame/codifica.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "stock/production/production.h"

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
        kd::stock::ProductionStore store(
            connection, [&codes](const QString &counter) { return codes.codifica(counter); });
        std::printf("ready\n");
        std::fflush(stdout);
        if (in.readLine() != QLatin1String("go"))
            return 2;
        if (task == QLatin1String("save")) {
            kd::stock::Batch batch;
            batch.codproduto = QStringLiteral("000030");
            batch.unidade = QStringLiteral("UN");
            batch.fabricacao = QDate(2027, 1, 31);
            batch.quantidade = 5;
            std::printf("%s\n", qPrintable(store.saveBatch(batch, true, true)));
            return 0;
        }
        if (task == QLatin1String("fault")) {
            store.setAfterRawMaterialsHook(
                [] { throw kd::db::Error(QStringLiteral("falha injetada")); });
        } else {
            store.setAfterRawMaterialsHook([&in] {
                std::printf("raw\n");
                std::fflush(stdout);
                in.readLine();
            });
        }
        try {
            store.process(QStringLiteral("0000000001"));
        } catch (const kd::Error &error) {
            std::printf("%s\n", qPrintable(error.text()));
            return 0;
        }
        std::printf("processed\n");
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
