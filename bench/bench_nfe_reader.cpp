#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "nfe/model/xml/timezone.h"
#include "nfe/model/xml/tnfer.h"
#include "nfe/model/xml/tnfew.h"
#include "nfebancada.h"

using namespace kd::nfe;

namespace {

// The XML of one note of `itens` items, written by our own writer.
std::string notaEscrita(int itens)
{
    xml::InstanciaTimeZoneConf().SetModoDeteccao(xml::TTimeZoneModoDeteccao::tzManual);
    xml::InstanciaTimeZoneConf().SetTimeZoneStr("-03:00");
    document::TNFe nfe = bancada::notaDeBancada(itens);
    xml::TNFeW w(nfe);
    w.GerarXml();
    return w.Gerador.ArquivoFormatoXML;
}

// A thousand notes of 30 items read one after another, as loading a folder of files does.
void BM_LerNFe30Itens(benchmark::State &state)
{
    constexpr int kNotas = 1000;
    const std::string texto = notaEscrita(30);
    for (auto _ : state) {
        for (int n = 0; n < kNotas; ++n) {
            document::TNFe nfe;
            xml::SetXMLString(nfe, texto);
            benchmark::DoNotOptimize(nfe.Det.Count());
        }
    }
    // Notes a second, as items_per_second: the reader's and the writer's rates side by side.
    state.SetItemsProcessed(static_cast<std::int64_t>(kNotas) * state.iterations());
}
BENCHMARK(BM_LerNFe30Itens)->Unit(benchmark::kMillisecond);

// One note at the layout's limit of 990 items: each item is read from its own text.
void BM_LerNFe990Itens(benchmark::State &state)
{
    const std::string texto = notaEscrita(990);
    for (auto _ : state) {
        document::TNFe nfe;
        xml::SetXMLString(nfe, texto);
        benchmark::DoNotOptimize(nfe.Det.Count());
    }
}
BENCHMARK(BM_LerNFe990Itens)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
