// A cashier of the two-cashiers tests: reads the database to reach, its terminal letter, the
// number of sales and its register (empty: "000001") from its standard input (no password in
// the process list), says "ready" and waits for "go", then closes that many counter sales on
// that register, each paid in cash and by cheque, one line of product "000010". Says "sold N"
// after each; at the end "conflicts N" (the lost races met and run again). A sale refused
// because the register is not open ends the run with "refused N <the message>".
#include "../terminalprocess.h"
#include "frame/codifica.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "sales/closing/salewriter.h"
#include "treasury/cash/currentregister.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    const QString terminal = in.readLine();
    const int count = in.readLine().toInt();
    // A register of its own when named; else the shared "000001".
    QString cashRegister = in.readLine().trimmed();
    if (cashRegister.isEmpty())
        cashRegister = QStringLiteral("000001");
    int sold = 0;
    int conflicts = 0;
    try {
        kd::db::Connection connection(QStringLiteral("cashier") + terminal, params);
        connection.open();
        kd::db::Dataset registers(connection,
                                  QStringLiteral("select * from c000045 order by codigo"));
        registers.open();
        registers.locate(QStringLiteral("CODIGO"), cashRegister);
        kd::frame::Codifica codes(params);
        kd::sales::SaleWriter writer(
            connection, kd::cash::CurrentRegister(connection, registers),
            [&codes](const QString &counter) { return codes.codifica(counter); });
        std::printf("ready\n");
        std::fflush(stdout);
        if (in.readLine() != QLatin1String("go"))
            return 2;
        for (int i = 1; i <= count; ++i) {
            kd::sales::SaleDescriptor sale;
            sale.header.saleCode = codes.codifica(QStringLiteral("000048"));
            sale.header.saleDate = QDate(2026, 12, 17);
            sale.header.moment = QDateTime(sale.header.saleDate, QTime(12, 0));
            sale.header.customer = QStringLiteral("000001");
            sale.header.customerName = QStringLiteral("JOSE DA SILVA");
            sale.header.seller = QStringLiteral("000005");
            sale.header.saleCash = cashRegister;
            kd::sales::SaleLine line;
            line.item = QStringLiteral("001");
            line.codproduto = QStringLiteral("000010");
            line.produto = QStringLiteral("REFRIGERANTE");
            line.qtde = 1;
            line.unitario = line.total = 10;
            sale.items << line;
            sale.payments.subtotal = sale.payments.total = 10.0;
            sale.payments.dinheiro = 6.0;
            sale.payments.chequeav = 4.0;
            try {
                writer.write(sale);
            } catch (const kd::cash::RegisterNotOpen &refused) {
                std::printf("refused %d %s\n", sold, qPrintable(refused.text()));
                std::fflush(stdout);
                return 0;
            }
            conflicts += writer.conflictsMet();
            std::printf("sold %d\n", ++sold);
            std::fflush(stdout);
        }
        std::printf("conflicts %d\n", conflicts);
        std::fflush(stdout);
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "after %d sales: %s\n", sold, qPrintable(error.text()));
        return 1;
    }
}
