#include <benchmark/benchmark.h>

#include <string>

#include "nfe/model/codes/itemcodes.h"
#include "nfe/model/xml/timezone.h"
#include "nfe/model/xml/tnfer.h"
#include "nfe/model/xml/tnfew.h"

using namespace kd::nfe;
using namespace kd::nfe::codes;
using kd::nfe::document::DateTime;
using kd::nfe::document::Decimal4;

namespace {

// The XML of one note of `itens` items, written by our own writer.
std::string notaEscrita(int itens)
{
    xml::InstanciaTimeZoneConf().SetModoDeteccao(xml::TTimeZoneModoDeteccao::tzManual);
    xml::InstanciaTimeZoneConf().SetTimeZoneStr("-03:00");
    document::TNFe nfe;
    nfe.infNFe.setVersao(4.00);
    nfe.Ide.cUF = 35;
    nfe.Ide.cNF = 10293847;
    nfe.Ide.natOp = "VENDA";
    nfe.Ide.modelo = 55;
    nfe.Ide.serie = 1;
    nfe.Ide.nNF = 123;
    nfe.Ide.dEmi = DateTime::fromDateTime(2019, 5, 1, 10, 0, 0);
    nfe.Ide.cMunFG = 3550308;
    nfe.Emit.CNPJCPF = "11222333000181";
    nfe.Emit.xNome = "LOJA EXEMPLO LTDA";
    nfe.Emit.EnderEmit.UF = "SP";
    nfe.Emit.EnderEmit.cMun = 3550308;
    nfe.Dest.CNPJCPF = "12345678000195";
    nfe.Dest.xNome = "CLIENTE EXEMPLO SA";
    for (int i = 1; i <= itens; ++i) {
        auto &det = nfe.Det.New();
        det.Prod.nItem = i;
        det.Prod.cProd = "PRD-" + std::to_string(i);
        det.Prod.xProd = "Parafuso sextavado 3/8\" & porca nº " + std::to_string(i);
        det.Prod.NCM = "73181500";
        det.Prod.CFOP = "5102";
        det.Prod.uCom = det.Prod.uTrib = "UN";
        det.Prod.qCom = det.Prod.qTrib = Decimal4(i);
        det.Prod.vUnCom = det.Prod.vUnTrib = 2.675;
        det.Prod.vProd = Decimal4(2.675 * i);
        det.Imposto.ICMS.CST = TnfeCSTIcms::cst00;
        det.Imposto.ICMS.vBC = det.Prod.vProd;
        det.Imposto.ICMS.pICMS = 18;
        det.Imposto.IPI.CST = TnfeCstIpi::ipi50;
        det.Imposto.PIS.CST = TnfeCstPis::pis01;
        det.Imposto.COFINS.CST = TnfeCstCofins::cof01;
    }
    nfe.pag.New().vPag = 100;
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
    state.counters["notas/s"] = benchmark::Counter(double(kNotas) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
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
