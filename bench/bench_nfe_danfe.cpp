#include <benchmark/benchmark.h>

#include "nfe/model/danfe/tfisnfedanfeclass.h"
#include "nfe/model/danfe/tfisnfefrclass.h"
#include "nfebancada.h"

using namespace kd::nfe;

namespace {

// The datasets of a 990-item note (the layout's largest) filled again and again, as a batch
// of DANFEs prints them.
void BM_DadosDANFE990Itens(benchmark::State &state)
{
    document::TNFe nfe = bancada::notaDeBancada(990);
    nfe.infNFe.ID = "NFe35190511222333000181550010000001231102938471";
    for (std::size_t i = 0; i < nfe.Det.Count(); ++i)
        nfe.Det[i].infAdProd = "LOTE 1;VALIDADE 12/2030";
    danfe::TFisNFeDANFEClass componente;
    componente.ExibeCampoDePagamento = codes::TnfeInformacoesDePagamento::eipQuadro;
    danfe::TFisNFeFRClass dados(&componente);
    dados.NFe = &nfe;
    for (auto _ : state) {
        dados.CarregaDadosNFe();
        benchmark::DoNotOptimize(dados.cdsDadosProdutos.RecordCount());
    }
    state.counters["cargas/s"] = benchmark::Counter(double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DadosDANFE990Itens)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
