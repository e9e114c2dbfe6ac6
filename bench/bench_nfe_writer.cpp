#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "nfe/model/xml/timezone.h"
#include "nfe/model/xml/tnfew.h"
#include "nfebancada.h"

using namespace kd::nfe;

namespace {

constexpr int kNotas = 1000;
constexpr int kItens = 30;

// Whole notes of 30 items written one after another, as a batch issue does.
void BM_NFe30Itens(benchmark::State &state)
{
    xml::InstanciaTimeZoneConf().SetModoDeteccao(xml::TTimeZoneModoDeteccao::tzManual);
    xml::InstanciaTimeZoneConf().SetTimeZoneStr("-03:00");
    const document::TNFe modelo = bancada::notaDeBancada(kItens);
    for (auto _ : state) {
        for (int n = 0; n < kNotas; ++n) {
            document::TNFe nfe = modelo;
            nfe.Ide.nNF = n + 1;
            xml::TNFeW w(nfe);
            w.GerarXml();
            benchmark::DoNotOptimize(w.Gerador.ArquivoFormatoXML.data());
        }
    }
    // Notes a second, as items_per_second: the reader's and the writer's rates side by side.
    state.SetItemsProcessed(static_cast<std::int64_t>(kNotas) * state.iterations());
}
BENCHMARK(BM_NFe30Itens)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
