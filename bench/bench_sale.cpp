// The counter sale's hot path over 500,000 products, 100,000 grid cells and 50,000 serials
// on the embedded database: Enter in the item entry's product field to the line committed
// and shown in the sale form, for a product barcode and for a grid cell's barcode (the fourth
// step of the chain). Each reports the median and the 99th percentile of its scans.
#include "frame/datamodule.h"
#include "frame/schema/schemaupdate.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogbackend.h"
#include "platform/dialogs/scripteddialogs.h"
#include "sales/counter/counterservices.h"
#include "sales/counter/itementrywindow.h"
#include "sales/counter/tfrmvenda.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kProducts = 500000;
constexpr int kGriddedProducts = 20000; // five cells each: 100,000 cells
constexpr int kSerialProducts = 10000;  // five serials each: 50,000 serials

// Borrowed from the unique_ptr in main, which sets it before the benchmarks run and destroys the
// module after them. scan dereferences it without a check.
kd::frame::Tfrmmodulo *s_modulo = nullptr;

// Pads to six digits, so code(42) is 000042. Products, grid cells and serial rows all take their
// keys from here; the largest number used is 500,000, which still fits the width.
QString code(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// Builds 13 digits: the prefix, the product code, the size on three digits and a fixed 0. Product
// 1 in size 2 gives 9780000010020. Product barcodes have another prefix and only nine digits, so
// the two kinds cannot coincide.
QString cellBarcode(int product, int size)
{
    return QStringLiteral("978") + code(product)
           + QStringLiteral("%1").arg(size, 3, 10, QLatin1Char('0')) + QLatin1Char('0');
}

void fillCatalogue(kd::db::Connection &connection)
{
    kd::db::Transaction work(connection);
    QSqlQuery product = kd::db::prepare(
        connection,
        QStringLiteral("INSERT INTO C000025 (CODIGO, PRODUTO, CODBARRA, UNIDADE, "
                       "PRECOVENDA, SITUACAO, INVERTE_PRECO_QTD, USA_GRADE, USA_SERIAL) "
                       "VALUES (?, ?, ?, 'UN', 9.9, 0, 2, ?, ?)"));
    // MATCHING looks the balance up by product, so the statement works whether or not a row for
    // that product already exists.
    QSqlQuery balance = kd::db::prepare(
        connection, QStringLiteral("UPDATE OR INSERT INTO C000100 (CODPRODUTO, ESTOQUE_ATUAL) "
                                   "VALUES (?, 1000000) MATCHING (CODPRODUTO)"));
    // The ranges must not overlap: products 1 to 20,000 have a grid, 20,001 to 30,000 have
    // serials, and the rest are plain. The product benchmark relies on this to scan only plain
    // ones.
    const int serialFrom = kGriddedProducts + 1;
    for (int i = 1; i <= kProducts; ++i) {
        const bool gridded = i <= kGriddedProducts;
        const bool serial = i >= serialFrom && i < serialFrom + kSerialProducts;
        kd::db::bindAndExec(product,
                            {code(i), QStringLiteral("PRODUTO %1").arg(i),
                             QStringLiteral("789") + code(i), gridded ? 1 : 0, serial ? 1 : 0});
        kd::db::bindAndExec(balance, {code(i)});
    }
    QSqlQuery cell = kd::db::prepare(
        connection, QStringLiteral("INSERT INTO C000021 (CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, "
                                   "ESTOQUE) VALUES (?, ?, ?, ?, 1000000)"));
    // The counter runs on across products to keep the cell codes unique: product 1 owns cells 1 to
    // 5, and product 2 starts at cell 6. The serials below are numbered in the same way.
    int cells = 0;
    for (int p = 1; p <= kGriddedProducts; ++p) {
        for (int size = 1; size <= 5; ++size)
            kd::db::bindAndExec(
                cell, {code(++cells), code(p), QString::number(size), cellBarcode(p, size)});
    }
    QSqlQuery serialRow = kd::db::prepare(
        connection, QStringLiteral("INSERT INTO C000022 (CODIGO, CODPRODUTO, SERIAL, SITUACAO) "
                                   "VALUES (?, ?, ?, 1)"));
    int serials = 0;
    for (int p = serialFrom; p < serialFrom + kSerialProducts; ++p) {
        for (int n = 1; n <= 5; ++n) {
            ++serials;
            kd::db::bindAndExec(serialRow,
                                {code(serials), code(p),
                                 QStringLiteral("SN%1").arg(serials, 8, 10, QLatin1Char('0'))});
        }
    }
    work.commit();
}

// Scans the texts one after the other (Enter, then "Confirmar", then the sale form's lines
// and totals read again) and reports the median and 99th percentile in milliseconds.
void scan(benchmark::State &state, const std::function<QString(int)> &text)
{
    kd::sales::CounterServices services{*s_modulo};
    kd::sales::Tfrmvenda sale(services);
    sale.FormShow();
    kd::sales::Tfrmvenda_item_2 entry(services, sale.session(), sale.workTable(), &sale);
    // Both windows live in the same thread, so the connected refresh runs before the emit returns.
    // That is what brings the redrawing of the sale's lines into the measured time.
    QObject::connect(&entry, &kd::sales::ItemEntryWindow::lineWritten, &sale,
                     &kd::sales::Tfrmvenda::refreshLines);
    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        // A new sale is opened before the scans with n = 99, 199 and so on, so that a sale holds
        // at most 100 lines and later scans do not pay for an ever longer list. The pause keeps
        // this out of the benchmark's own time.
        if (n % 100 == 99) {
            state.PauseTiming();
            sale.workTable().openSale();
            state.ResumeTiming();
        }
        // Setting the text happens before the timer starts, so the percentiles cover only the
        // lookup, the confirmation and what these trigger. The benchmark's own time does include
        // it.
        entry.eproduto()->setText(text(n++));
        QElapsedTimer timer;
        timer.start();
        entry.lookUp();
        if (!entry.confirm())
            state.SkipWithError("the line was not written");
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // Without any time the size minus one would wrap round to a huge index. With the 500 scans
    // registered below, the sorted times are read at index 250 for the median and 495 for the 99th
    // percentile.
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
    sale.workTable().openSale();
}

void BM_ScanProductBarcodeToLineShown(benchmark::State &state)
{
    // The products lie between 100,000 and 489,999, all plain ones. The step 7919 is prime and
    // does not divide 390,000, so 500 scans hit 500 different products spread over the table: n =
    // 1 gives 107919, n = 50 gives 105950.
    scan(state, [](int n) { return QStringLiteral("789") + code(100000 + (n * 7919) % 390000); });
}
BENCHMARK(BM_ScanProductBarcodeToLineShown)->Unit(benchmark::kMillisecond)->Iterations(500);

void BM_ScanGridCellBarcodeToLineShown(benchmark::State &state)
{
    // Walks the products with a grid by the same step and goes round the five sizes. For n = 3 the
    // product is 1 + 23757 % 20000 = 3758 and the size 4, a cell that fillCatalogue has written.
    scan(state, [](int n) { return cellBarcode(1 + (n * 7919) % kGriddedProducts, 1 + n % 5); });
}
BENCHMARK(BM_ScanGridCellBarcodeToLineShown)->Unit(benchmark::kMillisecond)->Iterations(500);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kd::dialogs::ScriptedDialogs dialogs;
    dialogs.setFailureHandler([](const QString &) {});
    // The backend is kept as a pointer to a local of main, declared before the database and the
    // module so that it outlives both.
    kd::dialogs::setBackend(&dialogs);

    auto database = std::make_unique<kd::testing::TestDatabase>(
        kd::testing::TestDatabase::fromTemplate(
            QStringLiteral("catalogue"),
            [](kd::db::Connection &c) { kd::schema::updateSchema(c); }));
    // The catalogue is filled and committed before the module opens its two connections to the
    // same database, so both see all the rows from the start.
    fillCatalogue(database->connection());
    auto modulo = std::make_unique<kd::frame::Tfrmmodulo>();
    modulo->Conexao.open(database->params());
    modulo->econexao2.open(database->params());
    modulo->numero_terminal = QStringLiteral("0001");
    s_modulo = modulo.get();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The module goes first because its connections are open on the database that is released
    // next.
    modulo.reset();
    database.reset();
    return 0;
}
