// One workstation of the two-workstation test: reads the database to reach and the product
// from its standard input (so no password shows in the process list), says "ready" and waits for "go", then
// records `count` sale movements of quantity 1 of the product, each its own unit of work,
// and prints the conflicts it met and retried.
#include "frame/codifica.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "stock/ledger/ledger.h"
#include "stock/ledger/retryonconflict.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    kd::db::ConnectionParams params;
    params.protocol = in.readLine();
    params.host = in.readLine();
    params.port = in.readLine().toInt();
    params.database = in.readLine();
    params.user = in.readLine();
    params.password = in.readLine();
    const QString product = in.readLine();
    const int count = in.readLine().toInt();
    const QString terminal = in.readLine();
    try {
        kd::db::Connection connection(QStringLiteral("workstation"), params);
        connection.open();
        kd::frame::Codifica codes(params);
        kd::stock::Ledger ledger(
            connection, [&codes](const QString &counter) { return codes.codifica(counter); });
        std::printf("ready\n");
        std::fflush(stdout);
        if (in.readLine() != QLatin1String("go"))
            return 2;
        int conflicts = 0;
        for (int i = 1; i <= count; ++i) {
            kd::stock::MovementRow sale;
            sale.codnota = terminal + QString::number(i).rightJustified(6, QLatin1Char('0'));
            sale.codproduto = product;
            sale.movimento = 2;
            sale.qtde = 1;
            sale.unitario = 1;
            sale.total = 1;
            sale.data = QDateTime::currentDateTime();
            conflicts += kd::stock::retryOnConflict(connection, [&] { ledger.insert(sale); });
        }
        std::printf("conflicts %d\n", conflicts);
        return 0;
    } catch (const kd::db::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
