// The shift closing of a busy day on the local MariaDB: 200,000 fuellings in the automation's
// table, 3,000 of them on the day over 12 nozzles; one computation of the day's shift.
// Target: within 500 ms.
#include "fuelstation/fautopeer.h"
#include "fuelstation/shiftclosing.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/mariadbtestserver.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>

namespace {

// main starts a test MariaDB server, creates the automation's tables, has fill write the data and
// only then passes the connection on through this pointer, so the filling is never timed. The
// benchmark just repeats ShiftClosing::compute for kDay from 00:00:00 to 23:59:59. A nozzle's
// fuellings carry in canal the same two-digit hexadecimal code that its own row has in hexa.
kd::db::Connection *s_posto = nullptr;
const QDate kDay(2024, 3, 5);
constexpr int kNozzles = 12;
constexpr int kTotal = 200000;
constexpr int kOnTheDay = 3000;

// Earlier days hold the rest, spread over a year before the day, every nozzle's totaliser
// growing fuelling by fuelling.
void fill(kd::db::Connection &posto)
{
    QStringList nozzles;
    for (int n = 1; n <= kNozzles; ++n) {
        // The code is padded to two digits: nozzle 1 is '01', nozzle 10 is '0a' and nozzle 12 is
        // '0c'.
        nozzles << QStringLiteral("(%1, '%2', 'COMBUSTIVEL %1', 1)")
                       .arg(n)
                       .arg(n, 2, 16, QLatin1Char('0'));
    }
    kd::db::exec(posto, QStringLiteral("insert into bicos (bico, hexa, combustivel, tanque) "
                                       "values ")
                            + nozzles.join(QLatin1Char(',')));
    const int earlier = kTotal - kOnTheDay;
    // Indexed by the nozzle number, which starts at 1, hence the extra element; entry 0 stays
    // unused.
    double readings[kNozzles + 1] = {};
    kd::db::Transaction transaction(posto);
    QStringList batch;
    auto flush = [&] {
        // An insert with no rows after "values" is not valid SQL. The last flush relies on this
        // check, as 200,000 rows divide evenly into batches of 1,000 and leave nothing over.
        if (batch.isEmpty())
            return;
        kd::db::exec(posto, QStringLiteral("insert into abastecimentos (canal, data, hora, "
                                           "Total_R, Total_lt, Encerrante) values ")
                                + batch.join(QLatin1Char(',')));
        batch.clear();
    };
    for (int i = 0; i < kTotal; ++i) {
        // Deals the fuellings out in turn: i = 0 goes to nozzle 1, 11 to nozzle 12 and 12 to
        // nozzle 1 again.
        const int nozzle = 1 + i % kNozzles;
        QDate date;
        int seconds = 0;
        if (i < earlier) {
            // Runs from 365 days before kDay at i = 0 to one day before it at i = 196,999, where
            // the division gives 364, so none of these rows falls on the day itself.
            date = kDay.addDays(-365 + (i * 365LL) / earlier);
            seconds = (i * 37) % 86400;
        } else {
            date = kDay;
            // One fuelling every 16 seconds from 06:00:00; the 3,000th comes at 19:19:44, so the
            // remainder never wraps.
            seconds = 6 * 3600 + ((i - earlier) * 16) % (16 * 3600);
        }
        const double litres = 5 + i % 40;
        // Added before the row is built, so each row carries the totaliser as it stands after its
        // own fuelling.
        readings[nozzle] += litres;
        batch << QStringLiteral("('%1', '%2', '%3', %4, %5, %6)")
                     .arg(nozzle, 2, 16, QLatin1Char('0'))
                     .arg(date.toString(Qt::ISODate))
                     .arg(QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss")))
                     .arg(litres * 5.59, 0, 'f', 2)
                     .arg(litres, 0, 'f', 3)
                     .arg(readings[nozzle], 0, 'f', 3);
        if (batch.size() == 1000)
            flush();
    }
    flush();
    transaction.commit();
}

void BM_ClosingOfADayOverTwoHundredThousandFuellings(benchmark::State &state)
{
    const kd::fuelstation::ShiftClosing closing(*s_posto);
    int nozzles = 0;
    for (auto _ : state) {
        const auto rows = closing.compute(kDay, QTime(0, 0), QTime(23, 59, 59));
        nozzles = int(rows.size());
        benchmark::DoNotOptimize(rows);
    }
    state.counters["nozzles"] = nozzles;
}
BENCHMARK(BM_ClosingOfADayOverTwoHundredThousandFuellings)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString reason;
    // Declared before the connection, so the connection is destroyed first.
    auto server = kd::testing::MariaDbTestServer::start(&reason);
    if (!server) {
        std::cerr << "no MariaDB server: " << reason.toStdString() << '\n';
        return 1;
    }
    kd::db::Connection posto(QStringLiteral("Conexao_Posto"), server->createDatabase());
    posto.open();
    kd::testing::createAutomationTables(posto);
    fill(posto);
    s_posto = &posto;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
