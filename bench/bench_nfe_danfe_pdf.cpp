/*
 * Measures how long the DANFE component takes to produce a PDF, for one note of 990 items and for
 * 100 notes of 5 items in a single file. Notes, layout and output folder are set up before the
 * loop, so the clock covers only the print call. A shared helper then turns the page count of the
 * last report into pages per second.
 */
#include <benchmark/benchmark.h>

#include "nfe/model/danfe/tfisnfedanfefr.h"
#include "nfe/model/notes/notafiscal.h"
#include "nfe/services/tfisnfe.h"
#include "nfebancada.h"
#include "platform/report/report.h"

#include <QDir>
#include <QGuiApplication>

using namespace kd::nfe;

namespace {

const char *const ModeloDANFE = KARDOMIR_SOURCE_DIR "/runtime/nfe/danfe/DANFE.xml";

QString pastaDaBancada()
{
    const QString pasta = QDir::tempPath() + QStringLiteral("/kardomir-bench-danfe");
    QDir().mkpath(pasta);
    return pasta;
}

// Has to be called after the loop, when a report exists. Each iteration prints the same pages, so
// the last count stands for all: 10 iterations of 100 pages in 4 s give 250 pages/s.
void contarPaginas(benchmark::State &state, danfe::TFisNFeDANFEFR &impressor)
{
    state.counters["paginas/s"] = benchmark::Counter(
        double(state.iterations()) * impressor.dmDanfe().frxReport().pageCount(),
        benchmark::Counter::kIsRate);
    state.counters["paginas"] = impressor.dmDanfe().frxReport().pageCount();
}

// The PDF of the largest note the layout allows: many item pages after the first.
void BM_PDFDANFE990Itens(benchmark::State &state)
{
    document::TNFe nfe = bancada::notaDeBancada(990);
    nfe.infNFe.ID = "NFe35190511222333000181550010000001231102938471";
    danfe::TFisNFeDANFEFR impressor;
    impressor.setFastFile(QString::fromUtf8(ModeloDANFE));
    impressor.setPathPDF(pastaDaBancada());
    for (auto _ : state)
        impressor.ImprimirDANFEPDF(&nfe);
    contarPaginas(state, impressor);
}
BENCHMARK(BM_PDFDANFE990Itens)->Unit(benchmark::kMillisecond);

// One PDF of a hundred notes of the component, page numbers starting again per note.
void BM_PDF100NotasAnexadas(benchmark::State &state)
{
    // Declared before the printer that is linked to it, so it outlives the printer.
    services::TFisNFe fis;
    for (int i = 0; i < 100; ++i) {
        notes::NotaFiscal &nota = fis.NotasFiscais().Add();
        nota.NFe() = bancada::notaDeBancada(5);
        nota.NFe().infNFe.ID = "NFe35190511222333000181550010000001231102938471";
    }
    danfe::TFisNFeDANFEFR impressor;
    impressor.LigarFisNFe(&fis);
    impressor.setFastFile(QString::fromUtf8(ModeloDANFE));
    impressor.setPathPDF(pastaDaBancada());
    for (auto _ : state)
        impressor.ImprimirDANFEPDF();
    contarPaginas(state, impressor);
}
BENCHMARK(BM_PDF100NotasAnexadas)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform when the application object is built, so this must come first. A value
    // already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
