// 50,000 legacy products copied into the product table with their five code columns
// zero-filled, in one session on the embedded engine (target: within 30 s).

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
