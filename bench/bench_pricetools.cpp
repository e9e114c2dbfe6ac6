// The bulk price update by group over 100,000 products in one unit of work on the
// embedded database: every product read, repriced from its cost and written (goal: 30 s).
#include "catalogue/tools/priceupdate.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Fills one product group, then times the repricing of that whole group, three passes in a row.
// main() creates and fills the database before it sets s_database, through which the benchmark
// reaches the connection. The group code 000001 in the insert has to match the one passed to
// bulk(), or no product is selected.
constexpr int kProducts = 100000;

kd::testing::TestDatabase *s_database = nullptr;

void fillGroup(kd::db::Connection &connection)
{
    kd::db::Transaction work(connection);
    QSqlQuery product = kd::db::prepare(
        connection, QStringLiteral("INSERT INTO C000025 (CODIGO, PRODUTO, UNIDADE, PRECOCUSTO,"
                                   " PRECOVENDA, CODGRUPO, SITUACAO, INVERTE_PRECO_QTD)"
                                   " VALUES (?, ?, 'UN', ?, 9.9, '000001', 0, 2)"));
    for (int i = 1; i <= kProducts; ++i) {
        const QString code = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        // Costs cycle from 1 to 97: i = 96 gives 97, i = 97 gives 1 again.
        kd::db::bindAndExec(product, {code, QStringLiteral("PRODUTO ") + code, 1.0 + i % 97});
    }
    work.commit();
}

void BM_BulkPriceUpdateByGroup(benchmark::State &state)
{
    double percent = 10;
    for (auto _ : state) {
        const int done = kd::catalogue::priceupdate::bulk(
            s_database->connection(), kd::catalogue::priceupdate::Selection::Group,
            QStringLiteral("000001"), {}, percent, 0);
        benchmark::DoNotOptimize(done);
        // The passes use 10, 11 and 12 percent. A repeated percentage would compute the prices
        // already stored, since they come from the cost.
        percent += 1;
    }
    state.counters["products"] = kProducts;
}
BENCHMARK(BM_BulkPriceUpdateByGroup)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto database = std::make_unique<kd::testing::TestDatabase>(
        kd::testing::TestDatabase::fromTemplate(
            QStringLiteral("catalogue"),
            [](kd::db::Connection &c) { kd::schema::updateSchema(c); }));
    fillGroup(database->connection());
    s_database = database.get();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The benchmarks are over, so nothing follows s_database any more; the database goes while the
    // application object still exists.
    database.reset();
    return 0;
}
