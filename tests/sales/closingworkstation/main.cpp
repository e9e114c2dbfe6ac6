// A sale terminal closing a sale of 100.00 in cash on terminal "0001" with the lines already
// typed: reads the database to reach from its standard input (no password in the process
// list), then the step of the writer at which it says "step" and waits to be killed ("none":
// it closes the sale and says "done").
#include "../terminalprocess.h"
#include "frame/codifica.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "sales/closing/salewriter.h"
#include "sales/counter/saleworktable.h"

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
        kd::db::Connection connection(QStringLiteral("terminal"), params);
        connection.open();
        kd::db::Dataset registers(connection,
                                  QStringLiteral("select * from c000045 order by codigo"));
        registers.open();
        registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
        kd::frame::Codifica codes(params);
        kd::sales::SaleWorkTable table(connection, QStringLiteral("0001"));

        kd::sales::SaleDescriptor sale;
        sale.header.saleCode = QStringLiteral("000777");
        sale.header.saleDate = QDate(2026, 12, 17);
        sale.header.moment = QDateTime(sale.header.saleDate, QTime(12, 0));
        sale.header.customer = QStringLiteral("000001");
        sale.header.customerName = QStringLiteral("JOSE DA SILVA");
        sale.header.seller = QStringLiteral("000005");
        sale.header.saleCash = QStringLiteral("000001");
        for (const kd::sales::WorkLine &line : table.lines()) {
            kd::sales::SaleLine item;
            static_cast<kd::sales::WorkLine &>(item) = line;
            sale.items << item;
            sale.payments.total += line.total;
        }
        sale.payments.subtotal = sale.payments.dinheiro = sale.payments.total;

        kd::sales::SaleWriter writer(
            connection, kd::cash::CurrentRegister(connection, registers),
            [&codes](const QString &counter) { return codes.codifica(counter); });
        writer.setInsideUnitOfWork([&table](kd::db::Transaction &tx) { table.discardClosed(tx); });
        const char *names[] = {"CashRows", "SaleRow", "Movements"};
        writer.setStepHook([&](kd::sales::SaleWriter::Step step) {
            if (stopAt != QLatin1String(names[int(step)]))
                return;
            std::printf("step\n");
            std::fflush(stdout);
            in.readLine(); // killed here
        });
        writer.write(sale);
        std::printf("done\n");
        std::fflush(stdout);
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
