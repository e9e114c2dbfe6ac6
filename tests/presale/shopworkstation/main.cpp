// A shop terminal closing a pre-sale in cash with its invoices on the test server: reads the
// database to reach from its standard input, the register, the step at which it says "step"
// and waits for a line (CashRows, SaleRow, Movements, Invoice after the first invoice; "none"
// never stops) and the pre-sale. The numbers are proposed before the unit of work, as the
// number dialog does. It ends saying "done" and the numbers it took.
#include "../../sales/terminalprocess.h"
#include "frame/codifica.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/transaction.h"
#include "presale/presaleclosing.h"
#include "presale/presaledesk.h"
#include "presale/shopinvoice.h"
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
    const QString preSale = in.readLine();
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
        input.header = desk.header(preSale);
        input.items = desk.items(input.header);
        input.customer = kd::presale::readCustomer(connection, input.header.codcliente);
        input.saleCode = codes.codifica(QStringLiteral("000048"));
        input.cashRegister = current.code();
        input.businessDate = current.businessDate();
        input.time = QTime(12, 0);
        input.payments.subtotal = input.header.subtotal;
        input.payments.desconto = input.header.desconto;
        input.payments.total = input.payments.dinheiro = input.header.total;

        const kd::presale::ShopBranch branch = kd::presale::ShopBranch::read(connection);
        kd::presale::ShopSaleValues sale;
        sale.data = QDateTime(input.businessDate, input.time);
        sale.codcliente = input.header.codcliente;
        sale.subtotal = input.payments.subtotal.toDouble();
        sale.total = input.payments.total.toDouble();
        sale.desconto = input.payments.desconto.toDouble();
        sale.hora = QStringLiteral("12:00:00");
        const QList<kd::presale::ShopInvoice> drafts = kd::presale::shopInvoices(
            kd::presale::ShopInvoiceModel::Exchange, input.items, sale, branch.regime);
        QList<kd::presale::ShopInvoice> proposed = drafts;
        qint64 next = branch.notafiscal.toLongLong();
        for (kd::presale::ShopInvoice &nf : proposed)
            nf.proposed = nf.typed = QStringLiteral("%1").arg(next++, 6, 10, QLatin1Char('0'));

        bool stopped = false;
        auto stop = [&](const char *name) {
            if (stopped || stopAt != QLatin1String(name))
                return;
            stopped = true; // a run again after a lost race goes straight through
            std::printf("step\n");
            std::fflush(stdout);
            in.readLine();
        };
        kd::sales::SaleWriter writer(connection, current, [&codes](const QString &counter) {
            return codes.codifica(counter);
        });
        const char *names[] = {"CashRows", "SaleRow", "Movements"};
        writer.setStepHook([&](kd::sales::SaleWriter::Step step) { stop(names[int(step)]); });
        QList<kd::presale::ShopInvoice> written;
        writer.setInsideUnitOfWork([&](kd::db::Transaction &tx) {
            kd::presale::claimPreSale(connection, tx, input.header);
            written = proposed;
            kd::presale::ShopInvoiceWriter(connection, [&codes](const QString &counter) {
                return codes.codifica(counter);
            }).write(written, input.saleCode, [&](int n) {
                if (n == 0)
                    stop("Invoice");
            });
        });
        writer.write(kd::presale::shopDescriptor(input));
        QStringList numbers;
        for (const kd::presale::ShopInvoice &nf : written)
            numbers << nf.numero;
        std::printf("done %s\n", qPrintable(numbers.join(QLatin1Char(' '))));
        std::fflush(stdout);
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
