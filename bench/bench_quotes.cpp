// The quote window over 100,000 quotes, on the embedded database of a workstation: the window
// opened until its first quote shows (that quote and its neighbours' codes read, the quote
// loaded whole with its items and instalments; goal 200 ms), the read of every code the
// window made once after opening and no longer makes (no goal, for comparison), and in its
// "Localizar" the search by customer typed and run (goal 50 ms). The search window's first
// view, from its creation to its first quotes listed (goal 200 ms). With 100,000 products as
// well, the longest turn of the GUI thread's event loop after the quote window is up (goal
// 100 ms: no stall a typist feels).
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "quotes/tfrmorcamento.h"
#include "quotes/tfrmorcamento_localizar.h"
#include "quotetest.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kQuotes = 100000;
constexpr int kCustomers = 2000;
constexpr int kProducts = 100000;

// The tests' quote workstation (terminal, seller, customer, products), filled with a long
// history of quotes.
class QuoteWorkstation : public kd::testing::QuoteTest
{
public:
    void start() { SetUp(); }
    void stop() { TearDown(); }
    void TestBody() override {}

    kd::db::Connection &connection() { return db(); }
    kd::frame::Tfrmmodulo &modulo() { return *m_modulo; }

    std::unique_ptr<kd::quotes::TfrmOrcamento> window()
    {
        kd::quotes::QuoteServices s(*m_modulo);
        s.autentica = [](const QString &, int) { return true; };
        s.forms = &m_forms;
        return std::make_unique<kd::quotes::TfrmOrcamento>(s, *m_services);
    }
};

std::unique_ptr<QuoteWorkstation> s_station;

QString code(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

void fill(kd::db::Connection &c)
{
    kd::db::Transaction work(c);
    QSqlQuery customer = kd::db::prepare(
        c, QStringLiteral("update or insert into c000007 (CODIGO, NOME) values (?, ?) "
                          "matching (CODIGO)"));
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
    QSqlQuery product = kd::db::prepare(
        c, QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, UNIDADE, "
                          "INVERTE_PRECO_QTD) values (?, ?, 10, 'UN', 0)"));
    for (int i = 0; i < kProducts; ++i)
        kd::db::bindAndExec(product, {code(200000 + i), QStringLiteral("PRODUTO %1").arg(i)});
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
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<kd::quotes::TfrmOrcamento> window = s_station->window();
        bool shown = false;
        QObject::connect(window.get(), &kd::quotes::TfrmOrcamento::draftShown,
                         [&shown] { shown = true; });
        window->show();
        if (!shown || window->draft().codigo != code(1)) {
            state.SkipWithError("the window did not show the first quote");
            return;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
        state.PauseTiming();
        // The list of the other codes follows once the window is up; then it closes.
        QCoreApplication::processEvents();
        window->close();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    report(state, times);
}
BENCHMARK(BM_OpeningOn100000Quotes)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ListOf100000Codes(benchmark::State &state)
{
    kd::db::Connection &c = s_station->connection();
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

// "Localizar" of the window, by customer: the name typed in its box and "F6 | Localizar"
// until the customer's quotes are listed.
void BM_SearchByCustomerOver100000Quotes(benchmark::State &state)
{
    kd::quotes::TfrmOrcamento_localizar search(s_station->modulo());
    search.show();
    search.byCustomer();
    auto *box = search.findChild<QComboBox *>(QStringLiteral("combocliente"));
    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        const int customer = 1 + (n++ * 37) % kCustomers;
        QElapsedTimer timer;
        timer.start();
        box->setEditText(QStringLiteral("CLIENTE %1").arg(customer));
        search.localizar();
        if (search.listed().isEmpty()) {
            state.SkipWithError("the customer's quotes were not listed");
            return;
        }
        benchmark::DoNotOptimize(search.listed().size());
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    report(state, times);
}
BENCHMARK(BM_SearchByCustomerOver100000Quotes)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_SearchFirstViewOver100000Quotes(benchmark::State &state)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto search = std::make_unique<kd::quotes::TfrmOrcamento_localizar>(s_station->modulo());
        search->show();
        if (search->listed().isEmpty()) {
            state.SkipWithError("no quote was listed");
            return;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
        state.PauseTiming();
        search.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    report(state, times);
}
BENCHMARK(BM_SearchFirstViewOver100000Quotes)->Unit(benchmark::kMillisecond)->Iterations(20);

// Each iteration gives the longest event-loop turn after the show, until the window's work
// that follows it is done (a turn handles every event pending at its start, so the figure
// errs on the long side).
void BM_LongestStallAfterOpeningWith100000Products(benchmark::State &state)
{
    std::vector<double> times;
    for (auto _ : state) {
        std::unique_ptr<kd::quotes::TfrmOrcamento> window = s_station->window();
        window->show();
        double longest = 0;
        QElapsedTimer timer;
        for (int turn = 0; turn < 50; ++turn) {
            timer.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, timer.nsecsElapsed() / 1e6);
        }
        times.push_back(longest);
        state.PauseTiming();
        window->close();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    report(state, times);
}
BENCHMARK(BM_LongestStallAfterOpeningWith100000Products)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

// A failure of the set-up or of a benchmark ends the bench with its one line.
int main(int argc, char **argv)
try {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    s_station = std::make_unique<QuoteWorkstation>();
    s_station->start();
    fill(s_station->connection());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_station->stop();
    s_station.reset();
    return 0;
} catch (const std::exception &error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
}
