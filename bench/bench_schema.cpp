// Schema creation of a fresh database, and movements written with the balance upkeep of the
// stock triggers.
#include "frame/schema/schemaupdate.h"
#include "support/catalogue_template.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>

#include <benchmark/benchmark.h>

namespace {

// Each iteration needs a database without a schema, so a new one is made while the timer is paused
// and only then is updateSchema called.
void BM_SchemaOfAFreshDatabase(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        kd::testing::TestDatabase db;
        state.ResumeTiming();
        kd::schema::updateSchema(db.connection());
    }
}
BENCHMARK(BM_SchemaOfAFreshDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MovementsWithBalanceUpkeep(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        kd::testing::TestDatabase db = kd::testing::catalogueDatabase();
        // A QSqlDatabase is a handle to the same connection, so the transaction and the query
        // below work on the one session.
        QSqlDatabase sql = db.connection().sql();
        state.ResumeTiming();

        // The timed stretch runs from here through the commit, with all rows in a single
        // transaction.
        sql.transaction();
        QSqlQuery q(sql);
        q.prepare("INSERT INTO C000032 (CODIGO, CODPRODUTO, CODFILIAL, MOVIMENTO, QTDE, DATA)"
                  " VALUES (?, ?, '000001', ?, ?, CURRENT_TIMESTAMP)");
        for (int i = 0; i < rows; ++i) {
            q.addBindValue(QString::number(i + 1).rightJustified(10, QLatin1Char('0')));
            // Products cycle from "000001" to "002000", so 100,000 rows give 50 movements to each
            // of the 2,000 products.
            q.addBindValue(QString::number(i % 2000 + 1).rightJustified(6, QLatin1Char('0')));
            // Row 0 and every third row after it get movement 2, the others 1: 33,334 against
            // 66,666 for 100,000 rows.
            q.addBindValue(i % 3 == 0 ? 2 : 1);
            q.addBindValue(1.0 + i % 7);
            if (!q.exec()) {
                state.SkipWithError("insert failed");
                break;
            }
        }
        sql.commit();
    }
    // Makes the report show movements per second beside the time.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_MovementsWithBalanceUpkeep)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
