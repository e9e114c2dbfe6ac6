// 50,000 legacy products copied into the product table with their five code columns
// zero-filled, in one session on the embedded engine (target: within 20 s). The timed part is
// the transfer alone: the legacy file is written once per run, the database copied per
// repetition outside the clock.
//
// Where the time goes (perf samples of the timed part; instruction counts by callgrind over
// 5,000 products):
// - The engine's own work per product is about three quarters of the wall time and 94 % of the
//   instructions. Timed apart in isql with the same 50,000 inserts in one block: 10.7 s with
//   every trigger, 1.5 s with none. The product-search pieces (one row per non-blank position
//   of the description, about 12 for "Produto 12345", each in two indexes) take about 8 s of
//   it, 6 s of that in their two indexes; the change-log row about 1 s; the balance row about
//   0.7 s; the product row and its four indexes the 1.5 s left. A larger page cache changes
//   nothing (the work is CPU, not reads), the template database already has forced writes
//   off, and writing the pieces in one set-based statement after the rows, sorted or not, is
//   no faster than the trigger. Only rebuilding the indexes would be (0.8 s each), and that is
//   DDL on a shop's database inside the session's transaction: not done.
// - Our side: reading the legacy file through pxlib (a seek and a read per record) about 5 %,
//   converting and checking the values about 10 %, the driver's binding about 9 %, the
//   zero-fill of the rows that were there before about 2 %.
// - Done: the rows go to the engine 16 to a statement (an EXECUTE BLOCK with parameters typed
//   as the columns), which took away the driver's per-statement work: closing a cursor the
//   insert never opened, an error the client library raises and formats, about 10 % of the
//   time before. The five zero-fill updates became one pass over the table. Through a server
//   the blocks also spare a round trip per row: 20,000 products on the tests' server over
//   loopback took 7.2-7.6 s before and 3.1-4.0 s after (load 13-18), measured once by hand.

#include "exchange/legacy/legacysession.h"
#include "exchange/legacy/transfertables.h"

#include "platform/paradox/fixturetable.h"
#include "platform/paradox/legacysource.h"
#include "support/catalogue_template.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

void writeProducts(const QString &folder, int count)
{
    const auto *t = kd::exchange::legacy::findTransfer(QStringLiteral("Produtos"));
    std::vector<kd::testing::FixtureColumn> columns;
    for (const auto &p : t->pairs)
        columns.push_back(kd::testing::alpha(p.source, 20));
    kd::testing::FixtureTable table(folder + QStringLiteral("/qv0060.db"), columns);
    for (int i = 1; i <= count; ++i) {
        std::vector<QVariant> row(columns.size());
        row[0] = QString::number(i);
        row[2] = QStringLiteral("Produto %1").arg(i);
        row[5] = QString::number(i % 40 + 1);
        row[6] = QString::number(i % 7 + 1);
        row[7] = QString::number(i % 90 + 1);
        row[8] = QString::number(i % 30 + 1);
        table.add(row);
    }
}

// The legacy folder of `count` products, written once per run: pxlib's writer takes longer
// than the transfer itself, and the transfer only reads the file.
QString productsFolder(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    auto &folder = folders[count];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        writeProducts(folder->path(), count);
    }
    return folder->path();
}

void BM_LegacyProducts(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const kd::paradox::LegacySource source(productsFolder(count));
    const auto *t = kd::exchange::legacy::findTransfer(QStringLiteral("Produtos"));
    for (auto _ : state) {
        state.PauseTiming();
        auto database = kd::testing::catalogueDatabase();
        database.connection().close();
        kd::exchange::legacy::LegacySession session(database.params());
        session.start();
        state.ResumeTiming();
        benchmark::DoNotOptimize(session.transfer(*t, source));
        session.finish(true);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_LegacyProducts)->Arg(50000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_MAIN();
