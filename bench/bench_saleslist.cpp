// The sales list filtered over 1,000,000 sales of a year: the time from "Filtrar" to the
// first rows in the grid (count and total, then the list with its left joins), for one day
// (about 2,700 sales) and for a month (about 82,000).
#include "benchsetup.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "sales/list/tfrmnotas_venda.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// At 31.5 seconds apart, a million sales cover about 364.6 days, so the last one falls on 31
// December 2026. Changing this number changes the period covered, though not the sales per day.
constexpr int kSales = 1000000;

// Borrowed from the unique_ptr in main and set before the benchmarks run; filter dereferences it
// without a check.
kd::frame::Tfrmmodulo *s_modulo = nullptr;

// One sale every 31.5 seconds from the first of January, generated in the engine itself.
void fillSales(kd::db::Connection &connection)
{
    kd::db::exec(
        connection,
        QStringLiteral("execute block as declare i integer = 0; begin "
                       "while (i < 1000) do begin "
                       "insert into c000007 (codigo, nome, situacao) values "
                       "(lpad(:i + 1, 6, '0'), 'CLIENTE ' || :i, 1); i = i + 1; end "
                       "insert into c000008 (codigo, nome) values ('000001', 'VENDEDOR'); "
                       "end"));
    // Integer division drops the half second: sale 2 is at 31 seconds, sale 3 at 63. Customers go
    // round the 1,000 inserted above. Every seventh sale has no seller, which gives the left join
    // rows without a match, and every fiftieth gets situacao 2. The code is seven digits wide,
    // just enough for 1,000,000; lpad would cut longer numbers and produce duplicates.
    kd::db::exec(
        connection,
        QStringLiteral("execute block as declare i integer = 0; declare d timestamp; "
                       "begin while (i < %1) do begin "
                       "d = dateadd(i * 315 / 10 second to timestamp '2026-01-01 00:00:00'); "
                       "insert into c000048 (codigo, data, hora, codcliente, codvendedor, "
                       "codcaixa, situacao, subtotal, total, meio_dinheiro) values "
                       "(lpad(:i + 1, 7, '0'), :d, :d, lpad(mod(:i, 1000) + 1, 6, '0'), "
                       "iif(mod(:i, 7) = 0, null, '000001'), '000001', "
                       "iif(mod(:i, 50) = 0, 2, 1), 10 + mod(:i, 90), 10 + mod(:i, 90), "
                       "10 + mod(:i, 90)); i = i + 1; end end")
            .arg(kSales));
}

void filter(benchmark::State &state, const QDate &from, const QDate &to)
{
    kd::sales::Tfrmnotas_venda window{kd::sales::SalesListServices(*s_modulo)};
    // The controls are looked up by object name. findChild returns null for an unknown name, so
    // renaming one of them in the form makes the bench crash here.
    window.findChild<QDateEdit *>(QStringLiteral("DateEdit1"))->setDate(from);
    window.findChild<QDateEdit *>(QStringLiteral("DateEdit2"))->setDate(to);
    window.findChild<QComboBox *>(QStringLiteral("combo_situacao"))->setCurrentIndex(0);
    auto *grid = window.findChild<QTableView *>(QStringLiteral("wwDBGrid1"));
    for (auto _ : state) {
        window.BFILTROClick();
        // Reading a cell of the first row makes the model deliver its data within the timed loop,
        // so the measurement reaches the point where the grid has something to show.
        benchmark::DoNotOptimize(grid->model()->index(0, 6).data());
    }
    state.counters["rows"] = window.qrvenda().recordCount();
}

void BM_SalesListOneDay(benchmark::State &state)
{
    filter(state, QDate(2026, 6, 15), QDate(2026, 6, 15));
}
// The short filter repeats for at least two seconds to get a steady mean; the month, with some
// thirty times the rows, runs exactly three times.
BENCHMARK(BM_SalesListOneDay)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SalesListOneMonth(benchmark::State &state)
{
    filter(state, QDate(2026, 6, 1), QDate(2026, 6, 30));
}
BENCHMARK(BM_SalesListOneMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The order of these locals matters: they are destroyed in reverse, so the module goes before
    // the catalogue it was opened on, and the application goes last.
    kd::bench::BenchApplication app(argc, argv);
    kd::bench::BenchCatalogue catalogue;
    fillSales(catalogue.connection());
    std::unique_ptr<kd::frame::Tfrmmodulo> modulo = kd::bench::openDataModule(catalogue);
    s_modulo = modulo.get();
    return kd::bench::runBenchmarks(argc, argv);
}
