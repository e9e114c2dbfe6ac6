// The purchase suggestion of a supplier with 2,000 products over a year of 200,000 sale
// movements (kind 2) of its products and 1,000 products of another supplier: the list read
// alone, and the item window opening with it. On the tests' local Firebird server when it
// runs (scripts/services start), else embedded.
// Goal: 500 ms for the suggestion list.
#include "benchsetup.h"
#include "platform/db/query.h"
#include "purchasing/orders/purchaseorder.h"
#include "purchasing/orders/purchasesuggestion.h"
#include "purchasing/orders/tfrmproduto_pedido_item.h"

#include <QDate>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Fills a catalogue with two suppliers' products and a year of movements, then times the
// suggestion list for supplier 000012 in three ways: with the default filter, with inactive
// products included, and through the item window. main() fills the database before it opens the
// data module, and the benchmarks reach that module through s_modulo. The data and the query
// period both count back from the current date, so the period covers filled days whenever the
// bench runs.
constexpr int kProducts = 2000;
constexpr int kOtherProducts = 1000;
constexpr int kMovements = 200000;

kd::frame::Tfrmmodulo *s_modulo = nullptr;

// Both fills run as blocks inside the database engine, which avoids a call from here for each row.
void fillSales(kd::db::Connection &connection)
{
    const QDate today = QDate::currentDate();
    // Rows with i below 2000 go to supplier 000012, the other 1,000 to 000013. Every tenth row
    // gets situacao 1, which makes 200 of the 2,000 products of 000012. Costs cycle from 1 to 50.
    kd::db::exec(
        connection,
        QStringLiteral(
            "execute block as declare i integer = 0; begin "
            "while (i < %1) do begin "
            "insert into c000025 (codigo, produto, unidade, codfornecedor, situacao, "
            "precocusto, usa_grade, codbarra, inverte_preco_qtd) values (lpad(:i + 1, 6, '0'), "
            "'PRODUTO ' || lpad(:i + 1, 6, '0'), 'UN', "
            "iif(:i < %2, '000012', '000013'), iif(mod(:i, 10) = 0, 1, 0), "
            "1 + mod(:i, 50), 0, '789' || lpad(:i + 1, 10, '0'), 0); "
            "i = i + 1; end end")
            .arg(kProducts + kOtherProducts)
            .arg(kProducts));
    // Movements go round the first 2,000 products only, so each product of 000012 gets 100 and
    // those of 000013 none. For example, i = 2000 comes back to product 000001 with quantity 3,
    // dated 175 days ago.
    kd::db::exec(
        connection,
        QStringLiteral("execute block as declare i integer = 0; begin "
                       "while (i < %1) do begin "
                       "insert into c000032 (codigo, codproduto, movimento, qtde, data) values "
                       "(lpad(:i + 1, 10, '0'), lpad(mod(:i, %2) + 1, 6, '0'), 2, 1 + mod(:i, 3), "
                       "dateadd(-mod(:i, 365) day to timestamp '%3 12:00:00')); "
                       "i = i + 1; end end")
            .arg(kMovements)
            .arg(kProducts)
            .arg(today.toString(Qt::ISODate)));
    // Rows left in an open transaction would be invisible to any other connection.
    if (connection.inTransaction())
        connection.commit();
}

// The period reaches 90 days back, so about a quarter of the year's movements fall inside it.
// onlyActive keeps its default here, and the benchmark for all products switches it off on its own
// copy.
kd::purchasing::orders::SuggestionQuery query()
{
    kd::purchasing::orders::SuggestionQuery q;
    q.fornecedor = QStringLiteral("000012");
    q.fim = QDate::currentDate();
    q.inicio = q.fim.addDays(-90);
    return q;
}

void BM_SuggestionList(benchmark::State &state)
{
    for (auto _ : state) {
        const auto rows = kd::purchasing::orders::loadSuggestions(s_modulo->Conexao, query());
        benchmark::DoNotOptimize(rows.size());
        state.counters["rows"] = double(rows.size());
    }
}
BENCHMARK(BM_SuggestionList)->Unit(benchmark::kMillisecond)->Iterations(10);

// After a change of the period: every product of the supplier, inactive ones included.
void BM_SuggestionListAllProducts(benchmark::State &state)
{
    auto q = query();
    q.onlyActive = false;
    for (auto _ : state) {
        const auto rows = kd::purchasing::orders::loadSuggestions(s_modulo->Conexao, q);
        state.counters["rows"] = double(rows.size());
    }
}
BENCHMARK(BM_SuggestionListAllProducts)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ItemWindowOpen(benchmark::State &state)
{
    kd::purchasing::orders::OrderServices services(*s_modulo);
    auto order = kd::purchasing::orders::PurchaseOrder::fresh(QStringLiteral("000001"));
    // The order's header is the only place where the window is given a supplier.
    order.header.set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000012"));
    for (auto _ : state) {
        kd::purchasing::orders::OrderItem item;
        item.set(QStringLiteral("CODIGO"), QStringLiteral("000001"));
        // Creating and destroying the window are both timed. The item is declared before it and so
        // outlives it.
        kd::purchasing::orders::Tfrmproduto_pedido_item window(services, order, item, true);
        state.counters["rows"] = double(window.suggestions().size());
    }
}
BENCHMARK(BM_ItemWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    kd::bench::BenchApplication app(argc, argv);
    kd::bench::BenchCatalogue catalogue(kd::bench::BenchCatalogue::Where::ServerIfRunning);
    fillSales(catalogue.connection());
    // Declared after the catalogue, so the module is destroyed first, while its database still
    // exists. s_modulo only borrows it.
    std::unique_ptr<kd::frame::Tfrmmodulo> modulo = kd::bench::openDataModule(catalogue);
    s_modulo = modulo.get();
    return kd::bench::runBenchmarks(argc, argv);
}
