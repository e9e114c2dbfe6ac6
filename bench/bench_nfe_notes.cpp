/*
 * Times the work on a batch of a thousand notes in memory: generating, signing and validating them
 * together, and validating alone. Componente configures one TFisNFe, and its encher refills the
 * collection from a model note; both benchmarks do this off the clock and then call the
 * collection's own batch methods.
 */
#include <benchmark/benchmark.h>

#include <QDir>

#include "companycertificates.h"
#include "nfe/model/notes/notafiscal.h"
#include "nfe/services/tfisnfe.h"
#include "nfebancada.h"

using namespace kd::nfe;

namespace {

constexpr int kNotas = 1000;
constexpr int kItens = 30;

// The component as a batch issue uses it: the company certificate, the shipped schemas, no
// files written.
struct Componente
{
    services::TFisNFe fis;
    Componente()
    {
        const auto &cert = ssl::test::CompanyCertificates::get().empresa;
        auto &c = fis.Configuracoes();
        c.Geral().setSSLCryptLib(ssl::cryWinCrypt);
        c.Geral().setSSLXmlSignLib(ssl::xsLibXml2);
        c.Certificados().setArquivoPFX(cert.pfx);
        c.Certificados().setSenha(cert.password.toUtf8());
        c.Arquivos().setPathSchemas(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/"));
        c.Arquivos().Salvar = false;
        c.WebServices().TimeZoneConf.SetModoDeteccao(xml::TTimeZoneModoDeteccao::tzManual);
        c.WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
    }

    void encher(const document::TNFe &modelo)
    {
        // Without this a second call would add another thousand notes to those already there.
        fis.NotasFiscais().Clear();
        for (int n = 0; n < kNotas; ++n) {
            notes::NotaFiscal &nota = fis.NotasFiscais().Add();
            nota.NFe() = modelo;
            // Numbers 1 to 1,000 give the copies different access keys, since the number is part
            // of the key.
            nota.NFe().Ide.nNF = n + 1;
        }
    }
};

// 1,000 notes of 30 items generated, signed and validated through the collection.
void BM_GerarAssinarValidar(benchmark::State &state)
{
    Componente c;
    const document::TNFe modelo = bancada::notaDeBancada(kItens);
    for (auto _ : state) {
        // Each pass needs unsigned notes, so the ones signed by the pass before are replaced while
        // the clock is stopped.
        state.PauseTiming();
        c.encher(modelo);
        state.ResumeTiming();
        c.fis.NotasFiscais().GerarNFe();
        c.fis.NotasFiscais().Assinar();
        c.fis.NotasFiscais().Validar();
    }
    state.counters["notas/s"] = benchmark::Counter(double(kNotas) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GerarAssinarValidar)->Unit(benchmark::kMillisecond)->Iterations(1);

// 1,000 signed notes validated against the schema.
void BM_ValidarAssinadas(benchmark::State &state)
{
    Componente c;
    c.encher(bancada::notaDeBancada(kItens));
    // Signed once ahead of the loop; each pass then validates the same notes, and signing stays
    // out of the figure.
    c.fis.NotasFiscais().Assinar();
    for (auto _ : state)
        c.fis.NotasFiscais().Validar();
    state.counters["notas/s"] = benchmark::Counter(double(kNotas) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ValidarAssinadas)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
