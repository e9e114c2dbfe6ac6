// The quote window over 100,000 quotes, on the embedded database: opening it until its first
// quote shows (the first code read and that quote loaded whole with its items and instalments,
// as the window does before the list of the other codes follows; goal 200 ms), the list of
// every code that follows (no goal), and the search by customer (goal 50 ms).
#include "frame/schema/schemaupdate.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "quotes/quotelookup.h"
#include "quotes/quotestore.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kQuotes = 100000;
constexpr int kCustomers = 2000;

std::unique_ptr<kd::testing::TestDatabase> s_db;

QString code(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

void fill(kd::db::Connection &c)
{
    kd::db::Transaction work(c);
    QSqlQuery customer = kd::db::prepare(
        c, QStringLiteral("insert into c000007 (CODIGO, NOME) values (?, ?)"));
    for (int i = 1; i <= kCustomers; ++i)
        kd::db::bindAndExec(customer, {code(i), QStringLiteral("CLIENTE %1").arg(i)});
    QSqlQuery quote = kd::db::prepare(
        c, QStringLiteral("insert into c000056 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, SUBTOTAL, "
                          "DESCONTO, ACRESCIMO, TOTAL, GERA_NF) values (?, ?, ?, '000001', 30, 0, "
                          "0, 30, 0)"));
    QSqlQuery item = kd::db::prepare(
        c, QStringLiteral("insert into c000057 (CODORCAMENTO, ITEM, CODPRODUTO, QTDE, UNITARIO, "
                          "TOTAL, TIPO) values (?, ?, '000123', 1, 10, 10, 0)"));
    QSqlQuery parcel = kd::db::prepare(
        c, QStringLiteral("insert into c000060 (CODORCAMENTO, PRESTACAO, VALOR, TIPO, "
                          "VENCIMENTO) values (?, ?, 10, 'DINHEIRO', ?)"));
    const QDateTime day(QDate(2023, 1, 10), QTime(0, 0));
    for (int n = 1; n <= kQuotes; ++n) {
        kd::db::bindAndExec(quote, {code(n), day, code(1 + n % kCustomers)});
        if (n <= 100) {
            for (int i = 1; i <= 3; ++i) {
                kd::db::bindAndExec(
                    item, {code(n), QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))});
                kd::db::bindAndExec(parcel, {code(n), i, day});
            }
        }
    }
    work.commit();
}

void report(benchmark::State &state, std::vector<double> &times)
{
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
}

void BM_OpeningOn100000Quotes(benchmark::State &state)
{
    kd::db::Connection &c = s_db->connection();
    kd::quotes::QuoteStore store(c, [](const QString &) { return QString(); });
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        kd::db::Dataset quotes(c, QStringLiteral("select first 1 CODIGO from c000056 "
                                                 "order by CODIGO"));
        quotes.open();
        quotes.first();
        const kd::quotes::QuoteDraft first = store.load(
            quotes.field(QStringLiteral("CODIGO")).asString());
        benchmark::DoNotOptimize(first.items.size());
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    report(state, times);
}
BENCHMARK(BM_OpeningOn100000Quotes)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ListOf100000Codes(benchmark::State &state)
{
    kd::db::Connection &c = s_db->connection();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        kd::db::Dataset quotes(c, QStringLiteral("select CODIGO from c000056 order by CODIGO"));
        quotes.open();
        benchmark::DoNotOptimize(quotes.recordCount());
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    report(state, times);
}
BENCHMARK(BM_ListOf100000Codes)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SearchByCustomerOver100000Quotes(benchmark::State &state)
{
    kd::db::Connection &c = s_db->connection();
    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto rows = kd::quotes::quotesOfCustomer(c, code(1 + (n++ * 37) % kCustomers));
        benchmark::DoNotOptimize(rows.size());
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    report(state, times);
}
BENCHMARK(BM_SearchByCustomerOver100000Quotes)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto build = [](kd::db::Connection &c) { kd::schema::updateSchema(c); };
    s_db = std::make_unique<kd::testing::TestDatabase>(
        kd::testing::TestDatabase::fromTemplate(QStringLiteral("catalogue"), build));
    fill(s_db->connection());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_db.reset();
    return 0;
}
