// The label print run and the period import over a large catalogue: a 2,000-row queue
// printed as the three-across type (rebuild, command file, copy to a file path), and the
// promotion import over 20,000 products.
#include "devices/labels/screen/labelqueue.h"
#include "devices/labels/screen/labelrun.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

std::optional<kd::testing::TestDatabase> s_labelsDb;

// One prepared insert is bound 20,000 times inside a single transaction, which spares a parse and
// a commit per row.
void fillProducts(kd::db::Connection &c)
{
    kd::db::Transaction t(c);
    QSqlQuery q = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000025 (CODIGO, PRODUTO, PRECOVENDA, CODBARRA, "
                          "DATA_PROMOCAO, FIM_PROMOCAO, UNIDADE, INVERTE_PRECO_QTD) "
                          "VALUES (?, ?, ?, ?, ?, ?, 'UN', 0)"));
    const QDateTime day = QDate(2026, 12, 1).startOfDay();
    // The values follow from i: product 51 gets code 000051, price 9.99 + 1 = 10.99 and barcode
    // 7890000000051, thirteen digits. Every promotion runs from 1 to 11 December 2026, inside the
    // period the import benchmarks ask for.
    for (int i = 1; i <= 20000; ++i)
        kd::db::bindAndExec(q, {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                                QStringLiteral("PRODUTO DE TESTE NUMERO %1").arg(i), 9.99 + i % 50,
                                QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0')), day,
                                day.addDays(10)});
    t.commit();
}

void BM_Type2Run2000Rows(benchmark::State &state)
{
    kd::db::Connection &c = s_labelsDb->connection();
    kd::devices::LabelQueue queue(c, QStringLiteral("0001"));
    // Starts from an empty queue, so the 2,000 rows appended below are the ones to print; they are
    // queued once, before the clock starts.
    queue.clear();
    QList<kd::devices::LabelQueueRow> rows;
    for (int i = 1; i <= 2000; ++i) {
        kd::devices::LabelQueueRow r;
        r.codproduto = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        r.produto = QStringLiteral("PRODUTO DE TESTE NUMERO %1").arg(i);
        r.valor = 12.5;
        r.codbarra = QStringLiteral("7890000000000");
        rows << r;
    }
    queue.append(rows);
    QTemporaryDir folder;
    for (auto _ : state) {
        // Takes the same 0001 as the queue above, which ties the run to the rows just appended.
        kd::devices::LabelRun run(c, QStringLiteral("0001"));
        // The port is a plain file path, so no device is needed.
        run.porta_impressora = folder.path() + QStringLiteral("/porta.prn");
        run.programFolder = folder.path() + QStringLiteral("/");
        run.texts.fantasia = QStringLiteral("LOJA");
        run.run(1);
    }
}
BENCHMARK(BM_Type2Run2000Rows)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PromotionImport20000(benchmark::State &state)
{
    // Works under 0002, apart from the print run's 0001. Nothing clears the queue between
    // iterations, so from the second one on the import meets what the one before left.
    kd::devices::LabelQueue queue(s_labelsDb->connection(), QStringLiteral("0002"));
    int added = 0;
    for (auto _ : state)
        added = queue.importPeriod(true, QDate(2026, 12, 1), QDate(2026, 12, 31));
    // Holds the result of the last iteration only, as added is overwritten each time.
    state.counters["rows"] = added;
}
BENCHMARK(BM_PromotionImport20000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same import into an empty queue: what the fill itself costs.
void BM_PromotionImportIntoEmptyQueue(benchmark::State &state)
{
    kd::devices::LabelQueue queue(s_labelsDb->connection(), QStringLiteral("0003"));
    for (auto _ : state) {
        // Emptying is kept off the clock; without it only the first iteration could meet an empty
        // queue.
        state.PauseTiming();
        queue.clear();
        state.ResumeTiming();
        queue.importPeriod(true, QDate(2026, 12, 1), QDate(2026, 12, 31));
    }
}
BENCHMARK(BM_PromotionImportIntoEmptyQueue)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    s_labelsDb.emplace(kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), [](kd::db::Connection &c) { kd::schema::updateSchema(c); }));
    // Has to come before the benchmarks run, since both imports look for these promotions; the
    // catalogue is filled once and shared.
    fillProducts(s_labelsDb->connection());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_labelsDb.reset();
    return 0;
}
