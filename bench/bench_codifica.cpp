// Record codes taken by several workstations at once from one counter: each thread stands
// for a workstation with its own connection to one embedded database.
#include "frame/codifica.h"

#include "platform/db/connection.h"
#include "platform/db/firebirdfile.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Borrowed from main, which must set it before databaseParams is called.
QTemporaryDir *s_folder = nullptr;

// Setup and every benchmark thread take their parameters from here, so they all open the same
// file.
kd::db::ConnectionParams databaseParams()
{
    kd::db::ConnectionParams params;
    params.user = QStringLiteral("sysdba");
    params.database = s_folder->path() + QStringLiteral("/codes.fdb");
    return params;
}

// Only the table is made; no counter row is put in, so the first codes are taken from an empty
// c000000.
void createDatabase()
{
    const kd::db::ConnectionParams params = databaseParams();
    kd::db::createFirebirdDatabase(params);
    kd::db::Connection connection(QStringLiteral("setup"), params);
    connection.open();
    kd::db::exec(connection, QStringLiteral("create table c000000 (codigo varchar(6) not null "
                                            "primary key, tabela varchar(30), "
                                            "sequencia integer)"));
}

// The library runs this function once on each thread, so every thread builds its own Codifica,
// before the timed loop. All ask for counter "000048" and so compete for it.
void BM_CodificaOneCounter(benchmark::State &state)
{
    kd::frame::Codifica codes(databaseParams());
    for (auto _ : state)
        benchmark::DoNotOptimize(codes.codifica(QStringLiteral("000048")));
    // kIsRate divides the count by the elapsed time, and the library adds up the counters of the
    // threads, so this is the rate of all workstations together.
    state.counters["codes_per_second"] = benchmark::Counter(double(state.iterations()),
                                                            benchmark::Counter::kIsRate);
}
// One thread gives the figure without competition, four the figure with it. Wall-clock time is
// used because CPU time would leave out the waiting.
BENCHMARK(BM_CodificaOneCounter)->Threads(1)->Threads(4)->UseRealTime();

// Each workstation on a counter of its own: the cost without contention.
void BM_CodificaOwnCounter(benchmark::State &state)
{
    kd::frame::Codifica codes(databaseParams());
    // thread_index runs from 0 to 3 here, giving counters "T0" to "T3", so no two threads share
    // one.
    const QString counter = QStringLiteral("T%1").arg(state.thread_index());
    for (auto _ : state)
        benchmark::DoNotOptimize(codes.codifica(counter));
    state.counters["codes_per_second"] = benchmark::Counter(double(state.iterations()),
                                                            benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CodificaOwnCounter)->Threads(4)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kd-bench-XXXXXX"));
    s_folder = &folder;
    // Done once on the main thread before any benchmark thread exists, so the threads find the
    // table ready.
    createDatabase();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
