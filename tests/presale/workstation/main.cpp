// A cashier closing pre-sale 000012 in cash on a register of the test server: reads the
// database to reach from its standard input (no password in the process list), the register,
// then the step of the writer at which it says "step" and waits for a line (to be killed, or let go);
// "none" never stops. It ends saying "done", or "taken" when the claim found the pre-sale
// gone.
#include "../../sales/terminalprocess.h"
#include "frame/codifica.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "presale/presaleclosing.h"
#include "presale/presaledesk.h"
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
    const QString registerCode = in.readLine();
    const QString stopAt = in.readLine();
    try {
        kd::db::Connection connection(QStringLiteral("terminal"), params);
        connection.open();
        kd::db::Dataset registers(connection,
                                  QStringLiteral("select * from c000045 order by codigo"));
        registers.open();
        registers.locate(QStringLiteral("CODIGO"), registerCode);
        const kd::cash::CurrentRegister current(connection, registers);
        kd::frame::Codifica codes(params);
        kd::presale::PreSaleDesk desk(connection);

        kd::presale::PreSaleClosingInput input;
        input.header = desk.header(QStringLiteral("000012"));
        input.items = desk.items(input.header);
        input.customer = kd::presale::readCustomer(connection, input.header.codcliente);
        input.saleCode = codes.codifica(QStringLiteral("000048"));
        input.cashRegister = current.code();
        input.businessDate = current.businessDate();
        input.time = QTime(12, 0);
        input.payments.subtotal = input.payments.total = input.payments.dinheiro
            = input.header.total;

        kd::sales::SaleWriter writer(connection, current, [&codes](const QString &counter) {
            return codes.codifica(counter);
        });
        const kd::presale::PreSaleHeader header = input.header;
        writer.setInsideUnitOfWork(
            [&](kd::db::Transaction &tx) { kd::presale::claimPreSale(connection, tx, header); });
        const char *names[] = {"CashRows", "SaleRow", "Movements"};
        bool stopped = false;
        writer.setStepHook([&](kd::sales::SaleWriter::Step step) {
            if (stopped || stopAt != QLatin1String(names[int(step)]))
                return;
            stopped = true; // a run again after a lost race goes straight through
            std::printf("step\n");
            std::fflush(stdout);
            in.readLine();
        });
        writer.write(kd::presale::preSaleDescriptor(input));
        std::printf("done\n");
        std::fflush(stdout);
        return 0;
    } catch (const kd::presale::PreSaleTaken &) {
        std::printf("taken\n");
        std::fflush(stdout);
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
