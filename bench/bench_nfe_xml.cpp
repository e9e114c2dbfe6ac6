/*
 * Measures two text builders of the NF-e XML: TGerador, writing a million mixed fields into one
 * string, and GerarChaveAcesso, building access keys. Neither needs a certificate, a file or a
 * network, so the figures are those of formatting alone.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "nfe/model/xml/fisdfeutil.h"
#include "nfe/model/xml/tgerador.h"

using namespace kd::nfe::xml;
using kd::nfe::codes::TnfeTipoCampo;

namespace {

constexpr int kFields = 1'000'000;

// A mix like an item of an NF-e: texts (some with accents and XML characters), codes,
// quantities and amounts of the fixed-point type, unit values as doubles, a date-time.
void BM_MixedFields(benchmark::State &state)
{
    const DateTime emissao = DateTime::fromDateTime(2024, 5, 17, 10, 30, 0);
    for (auto _ : state) {
        TGerador g;
        // Sets aside 24 bytes a field, 24,000,000 in all, so the string does not reallocate and
        // copy itself until it outgrows that.
        g.ArquivoFormatoXML.reserve(size_t(kFields) * 24);
        // The step is ten because the body writes ten fields: 100,000 rounds make the million that
        // SetItemsProcessed reports. Adding or removing a wCampo means changing the step as well.
        for (int i = 0; i < kFields; i += 10) {
            g.wCampo(TnfeTipoCampo::tcStr, "I02", "cProd", 1, 60, 1, "PRD-1234", "Código");
            g.wCampo(TnfeTipoCampo::tcStr, "I04", "xProd", 1, 120, 1,
                     "Parafuso sextavado 3/8\" & porca", "Descrição");
            g.wCampo(TnfeTipoCampo::tcStr, "I05", "NCM", 2, 8, 1, "73181500", "NCM");
            g.wCampo(TnfeTipoCampo::tcInt, "I08", "CFOP", 4, 4, 1, 5102, "CFOP");
            g.wCampo(TnfeTipoCampo::tcDe4, "I10", "qCom", 1, 15, 1,
                     Decimal4::fromUnits(125000 + i), "Quantidade");
            g.wCampo(TnfeTipoCampo::tcDe10, "I10a", "vUnCom", 1, 21, 1, 2.675 + i * 1e-4,
                     "Valor unitário");
            g.wCampo(TnfeTipoCampo::tcDe2, "I11", "vProd", 1, 15, 1,
                     Decimal4::fromUnits(334375 + i), "Valor");
            g.wCampo(TnfeTipoCampo::tcStr, "I12", "cEANTrib", 0, 14, 1, "", "GTIN");
            g.wCampo(TnfeTipoCampo::tcDe2, "N15", "vBC", 1, 15, 0, 0.0, "Base");
            g.wCampo(TnfeTipoCampo::tcDatHor, "B09", "dhEmi", 19, 19, 1, emissao, "Emissão");
        }
        benchmark::DoNotOptimize(g.ArquivoFormatoXML.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFields);
}

void BM_GerarChaveAcesso(benchmark::State &state)
{
    const DateTime emissao = DateTime::fromDate(2024, 5, 17);
    int numero = 0;
    for (auto _ : state) {
        // The number goes up on each pass, 1, 2, 3 and so on, so each key differs from the one
        // before.
        std::string chave = GerarChaveAcesso(35, emissao, "11.222.333/0001-81", 1, ++numero, 1, 0,
                                             55);
        benchmark::DoNotOptimize(chave.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

} // namespace

BENCHMARK(BM_MixedFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GerarChaveAcesso);

BENCHMARK_MAIN();
