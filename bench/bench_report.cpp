// A 5,000-row list report prepared and written to PDF; reports pages per second.
#include "platform/report/report.h"
#include "platform/report/rowset.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

using namespace kd::report;

namespace {

RowSet customers(int n)
{
    RowSet rows({"CODIGO", "NOME", "CIDADE", "LIMITE"});
    for (int i = 1; i <= n; ++i) {
        rows.appendRow({QString::asprintf("%06d", i), QStringLiteral("CLIENTE NUMERO %1").arg(i),
                        i % 2 ? "ARACAJU" : "BELEM", 10.5 * i});
    }
    return rows;
}

struct Fixture
{
    Fixture()
    {
        report.load(QStringLiteral(KARDOMIR_SOURCE_DIR "/tests/fixtures/report/lista.xml"));
        report.setDataset("fxcliente", &rows);
        report.setDataset("fxrelatorio", &header);
        report.setDataset("fxemitente", &issuer);
    }
    // The data sets come before the report on purpose. The constructor body hands their addresses
    // to setDataset after every member is built, and members are destroyed in reverse order, so
    // the report goes first and its pointers never outlive the rows.
    RowSet rows = customers(5000);
    RowSet header{QStringList{"LINHA1"}};
    RowSet issuer{QStringList{"NOME"}};
    Report report;
};

void BM_ListReportToPdf(benchmark::State &state)
{
    Fixture f;
    const QString pdf = QDir::tempPath() + "/bench_report.pdf";
    int pages = 0;
    for (auto _ : state) {
        f.report.prepare();
        f.report.exportPdf(pdf);
        // The pages of each pass are added up because a kIsRate counter is divided by the elapsed
        // time of all the passes together. The second counter, set after the loop, shows the page
        // count of the last pass alone.
        pages += f.report.pageCount();
    }
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
    state.counters["pages"] = f.report.pageCount();
}
BENCHMARK(BM_ListReportToPdf)->Unit(benchmark::kMillisecond);

void BM_ListReportPrepareOnly(benchmark::State &state)
{
    Fixture f;
    int pages = 0;
    for (auto _ : state) {
        f.report.prepare();
        pages += f.report.pageCount();
    }
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ListReportPrepareOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that; offscreen lets the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
