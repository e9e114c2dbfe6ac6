// The service-order list and closing. The list: a year of 20,000 orders selected as "TODAS"
// and put into the list's model (goal 300 ms). The closing from "Confirmar" to the commit: an
// order of 30 services paid 100 in cash and the rest on credit in 12 instalments, written by
// the one sale writer with the closed order inside its unit of work (cash rows, 13
// receivables, the order row and its 30 services), on the embedded database (goal 300 ms).
#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "serviceorders/closing/osclosing.h"
#include "serviceorders/list/oslist.h"
#include "serviceorders/list/tfrmos_menu.h"
#include "serviceorders/order/osworkingset.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Both the number of orders inserted and the number the list must show, so the check in the list
// benchmark follows a change made here.
constexpr int kOrders = 20000;
constexpr int kServices = 30;
constexpr int kInstalments = 12;

// One database for each benchmark: the closings write their orders to s_closing, so the row count
// checked on s_list stays at kOrders.
std::unique_ptr<kd::testing::TestDatabase> s_list, s_closing;

QString osCode(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// Sets up what both databases need before any order: an open cash register "000001", the two
// account codes for orders, and the 500 clients that the orders refer to.
void prepare(kd::db::Connection &c)
{
    kd::db::Transaction work(c);
    // Matching on CODIGO makes this work whether or not the template already holds that register;
    // a plain insert would fail on a duplicate key.
    kd::db::exec(
        c, QStringLiteral("update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                          "values ('000001', 'CAIXA 1', '2026-03-10', 1) matching (CODIGO)"));
    kd::db::exec(c,
                 QStringLiteral("update c000001 set PLANO_OS_AV = '1.10', PLANO_OS_AP = '1.20'"));
    for (int i = 1; i <= 500; ++i)
        kd::db::exec(c, QStringLiteral("insert into c000007 (CODIGO, NOME) values (?, ?)"),
                     {osCode(i), QStringLiteral("CLIENTE %1").arg(i)});
    work.commit();
}

// Spreads the orders over the year, the clients and the two states by remainders. Order 1000 falls
// on 28 September 2025 (day offset 270), belongs to client "000001", is open and totals 3.5.
void addOrders(kd::db::Connection &c)
{
    kd::db::Transaction work(c);
    QSqlQuery insert = kd::db::prepare(
        c, QStringLiteral("insert into c000051 (CODIGO, DATA, CODCLIENTE, SITUACAO, ST, TOTAL, "
                          "SERIAL) values (?, ?, ?, ?, ?, ?, ?)"));
    // The offsets run from 0 to 364, so the dates reach from 1 January to 31 December 2025 and
    // stay within the filter of the list benchmark.
    const QDate first(2025, 1, 1);
    for (int n = 1; n <= kOrders; ++n) {
        // Every third order is closed, 6,666 of 20,000. The status text and the ST number are both
        // chosen from this flag and so agree.
        const bool closed = n % 3 == 0;
        kd::db::bindAndExec(
            insert,
            {osCode(n), first.addDays(n % 365).startOfDay(), osCode(1 + n % 500),
             closed ? QStringLiteral("FECHADA") : QStringLiteral("ABERTA - Executando Serviços"),
             closed ? 4 : 3, double(n % 997) + 0.5, QStringLiteral("SN-%1").arg(n)});
    }
    work.commit();
}

// Sorts the caller's vector in place and picks by index. With 20 samples the median is element 10
// and the p99 element 19, which is the slowest one; with 50 they are elements 25 and 49. No
// samples means no counters.
void report(benchmark::State &state, std::vector<double> &times)
{
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
}

void BM_ListAYearOf20000Orders(benchmark::State &state)
{
    kd::serviceorders::OsListFilter filter;
    filter.from = QDate(2025, 1, 1);
    filter.to = QDate(2025, 12, 31);
    filter.situacao = QStringLiteral("TODAS");
    filter.orderBy = QStringLiteral("Total-R$");
    // The model outlives the iterations, so from the second one on the time includes replacing the
    // 20,000 rows already held.
    kd::serviceorders::OsListModel model;
    std::vector<double> times;
    for (auto _ : state) {
        // A stopwatch of its own gives one time per iteration, which the median and p99 need; the
        // library reports only the average over the loop.
        QElapsedTimer timer;
        timer.start();
        model.setRows(kd::serviceorders::selectOrders(s_list->connection(), filter));
        benchmark::DoNotOptimize(model.rowCount());
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    // A filter that missed orders would look fast, so a wrong row count turns the result into an
    // error.
    if (model.rowCount() != kOrders)
        state.SkipWithError("the list did not hold every order");
    report(state, times);
}
BENCHMARK(BM_ListAYearOf20000Orders)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ClosingOf30ServicesIn12Instalments(benchmark::State &state)
{
    kd::db::Connection &connection = s_closing->connection();
    kd::db::Dataset registers(connection, QStringLiteral("select * from c000045 order by codigo"));
    registers.open();
    // The dataset has to stand on the register's row before CurrentRegister is built from it.
    registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
    const kd::cash::CurrentRegister current(connection, registers);
    kd::frame::Codifica codes(s_closing->params());
    // The callback holds codes by reference, so codes must be declared before the writer and live
    // as long as it does.
    kd::serviceorders::OsClosingWriter writer(
        connection, current, [&codes](const QString &counter) { return codes.codifica(counter); });
    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The counter n rises with each iteration, so every closing writes an order with a new
        // code. Building the order is kept out of the timing.
        auto order = kd::serviceorders::OsWorkingSet::include(osCode(++n), QDate(2026, 3, 9));
        order.setValue(QStringLiteral("CODCLIENTE"), osCode(1 + n % 500));
        order.setValue(QStringLiteral("CODATENDENTE"), QStringLiteral("000001"));
        for (int s = 0; s < kServices; ++s)
            order.addService(
                {osCode(100 + s), QStringLiteral("SERVICO %1").arg(s), {}, {}, {}, 25.0 + s});
        kd::serviceorders::OsClosingInput in;
        // The total is read after the services are added, because they make up the order's amount.
        // Cash and credit are then split from it and always sum to the total.
        in.payments.subtotal = in.payments.total = order.money(QStringLiteral("TOTAL"));
        in.payments.dinheiro = 100.0;
        in.payments.crediario = in.payments.total - 100.0;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        // Dividing the credit into its instalments belongs to the measured closing, so it comes
        // after the timer has started.
        in.instalments = kd::serviceorders::monthlyPlan(
            order.code(), QDate(2026, 3, 9), in.payments.crediario.toDouble(), kInstalments);
        writer.write(order, in);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    report(state, times);
}
BENCHMARK(BM_ClosingOf30ServicesIn12Instalments)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this has to come
    // first. With "offscreen" the bench runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto build = [](kd::db::Connection &c) { kd::schema::updateSchema(c); };
    s_list = std::make_unique<kd::testing::TestDatabase>(
        kd::testing::TestDatabase::fromTemplate(QStringLiteral("catalogue"), build));
    prepare(s_list->connection());
    addOrders(s_list->connection());
    s_closing = std::make_unique<kd::testing::TestDatabase>(
        kd::testing::TestDatabase::fromTemplate(QStringLiteral("catalogue"), build));
    prepare(s_closing->connection());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_closing.reset();
    s_list.reset();
    return 0;
}
