// A 1,000-label PPLA job assembled by the label component and sent to a FILE: port
// (goal: within 50 ms).
#include "devices/labels/fisetq.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

using namespace kd::devices;

// Each iteration makes a fresh label component, sets the PPLA model and the FILE: port, and prints
// 1,000 labels of three texts each between Ativar and Desativar, so set-up and output are timed
// along with the assembly.
static void BM_PplaJobOf1000LabelsToAFilePort(benchmark::State &state)
{
    const QString file = QDir::tempPath() + QStringLiteral("/bench_devices_rotulos.prn");
    for (auto _ : state) {
        TFisETQ etq;
        etq.setModelo(etqPpla);
        etq.setPorta(QStringLiteral("FILE:") + file);
        etq.Ativar();
        for (int i = 0; i < 1000; ++i) {
            etq.IniciarEtiqueta();
            etq.ImprimirTexto(orNormal, 2, 1, 1, 190, 5, QStringLiteral(u"CAFÉ TORRADO 500 G"));
            etq.ImprimirTexto(orNormal, 3, 2, 2, 120, 5, QStringLiteral("R$ 12,90"));
            etq.ImprimirTexto(orNormal, 1, 1, 1, 40, 5, QStringLiteral("7891234567895"));
            etq.FinalizarEtiqueta(1, 100);
        }
        etq.Imprimir(1, 100);
        etq.Desativar();
    }
    // Read after the loop, so the counter holds the file's size as the last iteration left it.
    state.counters["bytes"] = double(QFile(file).size());
    QFile::remove(file);
}
BENCHMARK(BM_PplaJobOf1000LabelsToAFilePort)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
