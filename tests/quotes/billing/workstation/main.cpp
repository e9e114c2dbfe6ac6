// A cashier billing quote 000100 on a register of the test server: reads the database to reach
// from its standard input (no password in the process list), the register, the road ("sale",
// "invoice", "nfe", "return", "coupon") and the point of the billing's unit of work at which
// it says "step" and waits for a line (to be killed, or let go); "none" never stops. It ends
// saying "done", or "refused" and the text the window would show.
#include "../../../sales/terminalprocess.h"
#include "frame/codifica.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/error/error.h"
#include "quotes/billing/quotebilling.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    const kd::db::ConnectionParams params = kd::testing::readTerminalParams(in);
    const QString registerCode = in.readLine();
    const QString road = in.readLine();
    const QString stopAt = in.readLine();
    try {
        kd::db::Connection connection(QStringLiteral("terminal"), params);
        connection.open();
        kd::db::Dataset registers(connection,
                                  QStringLiteral("select * from c000045 order by codigo"));
        registers.open();
        registers.locate(QStringLiteral("CODIGO"), registerCode);
        kd::frame::Codifica codes(params);

        kd::quotes::billing::BillingContext context;
        context.connection = &connection;
        context.registers = &registers;
        context.codes = [&codes](const QString &counter) { return codes.codifica(counter); };
        context.autenticaCaixa = [](const QString &, int) { return true; };
        context.clock = [] { return QDateTime(QDate(2026, 12, 18), QTime(15, 0)); };
        bool stopped = false;
        context.hook = [&](const QString &point) {
            if (stopped || point != stopAt)
                return;
            stopped = true; // a run again after a lost race goes straight through
            std::printf("step\n");
            std::fflush(stdout);
            in.readLine();
        };
        const QString quote = QStringLiteral("000100");
        using namespace kd::quotes::billing;
        const BillingOutcome outcome
            = road == QLatin1String("invoice") ? QuoteSaleWithInvoice(context).bill(quote)
              : road == QLatin1String("nfe")   ? QuoteNfeInvoice(context).bill(quote)
              : road == QLatin1String("return")
                  ? QuoteReturnInvoice(context).bill(quote, QStringLiteral("41"), {})
              : road == QLatin1String("coupon") ? QuoteCouponSale(context).bill(quote)
                                                : QuoteSale(context).bill(quote);
        if (outcome.billed)
            std::printf("done\n");
        else
            std::printf("refused %s\n",
                        outcome.refusal ? qPrintable(outcome.refusal->text) : "(cancelled)");
        std::fflush(stdout);
        return 0;
    } catch (const kd::Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
