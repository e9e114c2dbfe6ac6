// Delivery control over a year of c000115: 60,000 sales of 5,000 customers with 200,000
// closing rows (one in ten left partly to deliver) and 20,000 later rows. One customer's
// pending list from Enter in "Controle de Entrega de Mercadorias" to its rows in the grid,
// and "Relatório de Produtos a Entregar" of every customer to its prepared pages.
#include "benchsetup.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "salesdocs/delivery/deliverycontrol.h"
#include "salesdocs/delivery/tfrmentrega.h"

#include <QLineEdit>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Borrowed from main; the delivery windows and the bare statement both work through its
// connection.
kd::frame::Tfrmmodulo *s_modulo = nullptr;

// The rows are made by "execute block" inside the engine, so they need no round trip each. Closing
// row 10, for example, is sale 000004 of customer 000004, product 000071, 2 sold and 0 delivered;
// as 10 is a multiple of ten, a later row delivers 1 three days on and leaves 1 pending. Each
// customer ends up with four such rows.
void fillDeliveries(kd::db::Connection &connection)
{
    // Customers 000001 to 005000 and products 000001 to 002000, the ranges that mod(:s, 5000) + 1
    // and mod(:i * 7, 2000) + 1 pick from in the next block.
    kd::db::exec(
        connection,
        QStringLiteral("execute block as declare i integer = 0; begin "
                       "while (i < 5000) do begin "
                       "insert into c000007 (codigo, nome, endereco, cidade, uf) values "
                       "(lpad(:i + 1, 6, '0'), 'CLIENTE ' || lpad(:i, 5, '0'), "
                       "'RUA ' || :i, 'CAMPINAS', 'SP'); i = i + 1; end "
                       "i = 0; while (i < 2000) do begin "
                       "insert into c000025 (codigo, produto, unidade, inverte_preco_qtd) values "
                       "(lpad(:i + 1, 6, '0'), 'PRODUTO ' || :i, 'UN', 0); i = i + 1; end "
                       "end"));
    // Closing row i belongs to sale i * 3 / 10, dated through the year.
    kd::db::exec(
        connection,
        QStringLiteral("execute block as declare i integer = 0; declare s integer; "
                       "declare d timestamp; declare q integer; begin "
                       "while (i < 200000) do begin s = i * 3 / 10; "
                       "d = dateadd(s * 365 / 60000 day to timestamp '2026-01-01 00:00:00'); "
                       "q = 2 + mod(i, 5); "
                       "insert into c000115 (codvenda, codproduto, qtde_vendida, qtde_entregue, "
                       "codcliente, data_venda, data_entrega) values (lpad(:s + 1, 6, '0'), "
                       "lpad(mod(:i * 7, 2000) + 1, 6, '0'), :q, iif(mod(:i, 10) = 0, 0, :q), "
                       "lpad(mod(:s, 5000) + 1, 6, '0'), :d, :d); "
                       "if (mod(i, 10) = 0) then "
                       "insert into c000115 (codvenda, codproduto, qtde_vendida, qtde_entregue, "
                       "codcliente, data_venda, data_entrega) values (lpad(:s + 1, 6, '0'), "
                       "lpad(mod(:i * 7, 2000) + 1, 6, '0'), 0, 1, "
                       "lpad(mod(:s, 5000) + 1, 6, '0'), :d, dateadd(3 day to :d)); "
                       "i = i + 1; end end"));
}

// The lookup runner returns at once, so a lookup dialog cannot stop the bench waiting for someone
// to close it.
kd::salesdocs::Tfrmentrega::Services services()
{
    kd::salesdocs::Tfrmentrega::Services s;
    s.lookupRunner = [](QDialog &) {};
    return s;
}

void BM_OneCustomersPendingList(benchmark::State &state)
{
    // Built once outside the loop: the time is that of a new customer in a window already open.
    kd::salesdocs::Tfrmentrega window(*s_modulo, services());
    int customer = 0;
    for (auto _ : state) {
        // Gives customers 1, 38, 75 and so on. As 37 shares no factor with 5000, none comes back
        // before all 5,000 have had a turn, so a pass does not simply repeat the one before.
        window.ecliente()->setText(QString::number(1 + (customer++ * 37) % 5000));
        // Calls the window's handler directly, with no key event going through Qt's queue.
        window.eclienteKeyPress();
        benchmark::DoNotOptimize(window.qrprodutos()->item(0, 7));
    }
    // Read after the loop, so it is the row count of the last customer only.
    state.counters["rows"] = window.qrprodutos()->rowCount();
}
BENCHMARK(BM_OneCustomersPendingList)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_EveryCustomersPendingReport(benchmark::State &state)
{
    kd::salesdocs::Tfrmentrega window(*s_modulo, services());
    // KARDOMIR_SOURCE_DIR is a string literal set when the bench is built and joined here to
    // "/runtime/", so the source tree must still be in that place when it runs.
    window.printer().setProgramFolder(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/"));
    int pages = 0;
    // Takes the place of the preview: the report arrives with its pages made, and only their
    // number is kept, so nothing waits for a window to be closed.
    window.printer().setPreviewRunner([&pages](kd::report::Report &r) { pages = r.pageCount(); });
    for (auto _ : state)
        window.AdvGlowButton1Click();
    state.counters["pages"] = pages;
}
BENCHMARK(BM_EveryCustomersPendingReport)->Unit(benchmark::kMillisecond)->Iterations(3);

// The report's statement alone.
void BM_EveryCustomersPendingRows(benchmark::State &state)
{
    // Set against the report benchmark above, the difference is roughly what building the pages
    // costs beyond fetching their rows.
    int rows = 0;
    for (auto _ : state)
        rows = int(kd::salesdocs::allPendingLines(s_modulo->Conexao).size());
    state.counters["rows"] = rows;
}
BENCHMARK(BM_EveryCustomersPendingRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    kd::bench::BenchApplication app(argc, argv);
    kd::bench::BenchCatalogue catalogue;
    // The rows go in before the data module is opened and before any timing starts.
    fillDeliveries(catalogue.connection());
    std::unique_ptr<kd::frame::Tfrmmodulo> modulo = kd::bench::openDataModule(catalogue);
    // modulo is declared after catalogue and app, so on return it is destroyed first, while the
    // database and the application it relies on are still there.
    s_modulo = modulo.get();
    return kd::bench::runBenchmarks(argc, argv);
}
