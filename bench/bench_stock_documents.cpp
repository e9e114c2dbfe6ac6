// The inventory book over a large catalogue: "Gerar..." of one period as one unit of work and
// "Truncar" over its rows, on an embedded database of 50,000 active products with balances.
#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/report/report.h"
#include "stock/documents/bookprint.h"
#include "stock/documents/inventorybook.h"
#include "support/testdatabase.h"

#include <QGuiApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

// Sets both the size of the fill and the items counted per iteration, so the reported rate stays
// right when it is changed.
constexpr int kProducts = 50000;
// Empty until main fills it, because the database is to be made after the application object; the
// benchmarks use it without a check.
std::optional<kd::testing::TestDatabase> s_database;

// Puts the whole catalogue into one transaction. It inserts no balance rows itself: the update
// near the end gives a stock of 5 to whatever C000100 holds by then.
void fillCatalogue(kd::db::Connection &connection)
{
    kd::db::Transaction work(connection);
    QSqlQuery product = kd::db::prepare(
        connection, QStringLiteral("insert into C000025 (CODIGO, PRODUTO, UNIDADE, TIPO, CST,"
                                   " ALIQUOTA, SITUACAO, PRECOCUSTO, PRECOVENDA,"
                                   " INVERTE_PRECO_QTD) values (?, ?, 'UN', ?, '000', 18, 0, ?,"
                                   " ?, 0)"));
    // For i = 8 the row is 000008, PRODUTO 8, MERCADORIA 1, cost 1 + 8/997 (about 1.00802) and
    // price 11. Dividing by 997 gives most costs a long run of decimals, which leaves the
    // truncation something to cut.
    for (int i = 1; i <= kProducts; ++i)
        kd::db::bindAndExec(product, {QString::number(i).rightJustified(6, QLatin1Char('0')),
                                      QStringLiteral("PRODUTO %1").arg(i),
                                      QStringLiteral("MERCADORIA %1").arg(i % 7),
                                      1.0 + (i % 1000) / 997.0, 3.0 + i % 50});
    product.finish();
    kd::db::exec(connection, QStringLiteral("update C000100 set ESTOQUE_ATUAL = 5")).finish();
    work.commit();
}

// Deletes the rows of every period, not of one. That suits the benchmarks, since each makes its
// own rows and needs no others.
void clearPeriod(kd::db::Connection &connection)
{
    kd::db::Transaction work(connection);
    kd::db::exec(connection, QStringLiteral("delete from INVENTARIO")).finish();
    work.commit();
}

void BM_GenerateBook(benchmark::State &state)
{
    kd::db::Connection &connection = s_database->connection();
    for (auto _ : state) {
        kd::stock::InventoryBook book(connection, 2025, 12);
        // The two dates are the last day of the period and the day after it. The progress callback
        // only consumes its text, so reporting progress adds next to nothing.
        benchmark::DoNotOptimize(book.generate(
            false, QDate(2025, 12, 31), QDate(2026, 1, 1),
            [](int, int, const QString &status) { benchmark::DoNotOptimize(status); }));
        // The clearing is kept out of the time. Without it the second iteration would meet the
        // rows of the first and measure a different case.
        state.PauseTiming();
        clearPeriod(connection);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_GenerateBook)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

void BM_TruncateBook(benchmark::State &state)
{
    kd::db::Connection &connection = s_database->connection();
    // The rows are generated once, before the timing. The second iteration therefore runs over
    // costs that the first has already truncated.
    kd::stock::InventoryBook book(connection, 2025, 11);
    book.generate(false, QDate(2025, 11, 30), QDate(2025, 12, 1));
    for (auto _ : state)
        book.truncateCosts();
    state.SetItemsProcessed(state.iterations() * kProducts);
    clearPeriod(connection);
}
BENCHMARK(BM_TruncateBook)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

void BM_PrepareBook(benchmark::State &state)
{
    kd::db::Connection &connection = s_database->connection();
    kd::stock::InventoryBook(connection, 2025, 10).generate(false, QDate(2025, 10, 31), {});
    kd::report::RowSet emitente({QStringLiteral("NOME")});
    emitente.appendRow({QStringLiteral("MERCADO")});
    kd::report::RowSet header({QStringLiteral("LINHA1"), QStringLiteral("LINHA9")});
    header.appendRow({QStringLiteral("000001"), QStringLiteral("SAO PAULO/SP")});
    int pages = 0;
    for (auto _ : state) {
        // Reading the rows and laying out the pages are timed together, with a new report in each
        // iteration.
        kd::stock::BookRows rows = kd::stock::readBookRows(connection, 2025, 10);
        kd::report::Report book;
        const QString problem = kd::stock::prepareBook(
            book, QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/"), rows, emitente, header);
        // prepareBook returns an empty text on success; otherwise the text is the reason, and it
        // marks the run as failed.
        if (!problem.isEmpty())
            state.SkipWithError(qPrintable(problem));
        pages += book.pageCount();
    }
    // The library divides the total by the elapsed time: 1,000 pages in 4 s would show as 250.
    state.counters["pages_per_second"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    clearPeriod(connection);
}
BENCHMARK(BM_PrepareBook)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The book is laid out with fonts: a GUI application, off any screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before the database and the fonts are used; the platform above has to be set
    // before it is constructed.
    QGuiApplication app(argc, argv);
    s_database.emplace(kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), [](kd::db::Connection &c) { kd::schema::updateSchema(c); }));
    fillCatalogue(s_database->connection());
    benchmark::Initialize(&argc, argv);
    // Initialize() takes the options it knows out of argv; whatever is left is reported as
    // unknown, and the program ends with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Drops the database while the application object still exists; left to the static's own
    // destruction, it would go after it.
    s_database.reset();
    return 0;
}
