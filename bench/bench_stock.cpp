// Sale movements of one hot product written by several workstations at once: each thread
// stands for a workstation with its own connection and record codes, and writes one unit of
// work per iteration (a sale row whose trigger moves the product's one balance row), retried
// when it loses the race. On the local Firebird server when it runs (scripts/services
// start), else on an embedded database.
#include "benchserver.h"
#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "stock/ledger/ledger.h"
#include "stock/ledger/retryonconflict.h"
#include "support/testdatabase.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <optional>

namespace {

kd::db::ConnectionParams s_params;

void BM_HotProductSales(benchmark::State &state)
{
    kd::db::Connection connection(QStringLiteral("workstation"), s_params);
    connection.open();
    kd::frame::Codifica codes(s_params);
    kd::stock::Ledger ledger(connection,
                             [&codes](const QString &counter) { return codes.codifica(counter); });
    kd::stock::MovementRow sale;
    sale.codnota = QStringLiteral("B%1").arg(state.thread_index());
    sale.codproduto = QStringLiteral("000010");
    sale.movimento = 2;
    sale.qtde = 1;
    int conflicts = 0;
    for (auto _ : state)
        conflicts += kd::stock::retryOnConflict(connection, [&] { ledger.insert(sale); });
    state.SetItemsProcessed(state.iterations());
    state.counters["retries"] = benchmark::Counter(conflicts);
    state.counters["retries_per_unit"] = benchmark::Counter(
        state.iterations() ? double(conflicts) / double(state.iterations()) : 0.0,
        benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_HotProductSales)->Threads(2)->Threads(4)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kd::bench::PrivateServer privateServer;
    const auto build = [](kd::db::Connection &c) { kd::schema::updateSchema(c); };
    QString reason;
    std::unique_ptr<kd::testing::ServerTestDatabase> server
        = kd::testing::ServerTestDatabase::create(&reason, QStringLiteral("catalogue"), build);
    std::optional<kd::testing::TestDatabase> embedded;
    kd::db::Connection *setup = nullptr;
    if (server) {
        s_params = server->params();
        setup = &server->connection();
        std::cerr << "Firebird server database\n";
    } else {
        embedded.emplace(
            kd::testing::TestDatabase::fromTemplate(QStringLiteral("catalogue"), build));
        s_params = embedded->params();
        setup = &embedded->connection();
        std::cerr << "embedded database (" << reason.toStdString() << ")\n";
    }
    kd::db::exec(*setup, QStringLiteral("insert into C000025 (CODIGO, PRODUTO, UNIDADE,"
                                        " INVERTE_PRECO_QTD) values ('000010', 'HOT', 'UN', 0)"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
