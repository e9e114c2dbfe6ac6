// 200 slips of one Bradesco list: the tables filled, the template laid out and the whole run
// exported to one PDF (goal: within 4 s).
#include "boleto/print/tfisboletofcfr.h"
#include "boleto/tfisboleto.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace kd::boleto;

// Fills 200 titles of a single bank, with no remittance folder or layout since nothing here writes
// a remittance. The benchmark's page check depends on this count.
void preencher(TFisBoleto &boleto)
{
    boleto.Banco().setTipoCobranca(TFisTipoCobranca::cobBradesco);
    TFisCedente &c = boleto.Cedente();
    c.TipoInscricao = TFisPessoa::pOutras;
    c.Nome = QStringLiteral("Loja Exemplo Comércio Ltda");
    c.setCNPJCPF(QStringLiteral("11.222.333/0001-81"));
    c.setAgencia(QStringLiteral("1234"));
    c.AgenciaDigito = QStringLiteral("5");
    c.setConta(QStringLiteral("12345"));
    c.ContaDigito = QStringLiteral("6");
    for (int i = 0; i < 200; ++i) {
        TFisTitulo &t = boleto.CriarTituloNaLista();
        t.setVencimento(QDate(2022, 5, 19).addDays(i % 90));
        t.DataDocumento = QDate(2022, 5, 10);
        t.NumeroDocumento = QStringLiteral("%1-1").arg(i, 6, 10, QLatin1Char('0'));
        t.setCarteira(QStringLiteral("09"));
        t.setNossoNumero(QString::number(i + 1));
        t.setValorDocumento(150.0 + i * 0.37);
        t.PercentualMulta = 2;
        t.ValorMoraJuros = 0.05;
        // Reads back the due date set a few lines above, so it must come after setVencimento: a
        // title due on 19 May starts its interest on 20 May.
        t.DataMoraJuros = t.Vencimento().addDays(1);
        t.Sacado.NomeSacado = QStringLiteral("Maria da Conceição %1").arg(i);
        t.Sacado.CNPJCPF = QStringLiteral("123.456.789-09");
        t.Sacado.Logradouro = QStringLiteral("Rua das Flores");
        t.Sacado.Numero = QString::number(i);
        t.Sacado.Bairro = QStringLiteral("Centro");
        t.Sacado.Cidade = QStringLiteral("São Paulo");
        t.Sacado.UF = QStringLiteral("SP");
        t.Sacado.CEP = QStringLiteral("01310-100");
        t.Mensagem << QStringLiteral("Referente à compra %1").arg(i);
        // Only odd titles get a Pix text, so the run mixes 100 slips with a QR code and 100
        // without, and both forms of the slip are laid out.
        if (i % 2)
            t.QrCode.emv = QStringLiteral("00020126360014br.gov.bcb.pix0114112223330001815204"
                                          "000053039865406150.005802BR5910LOJA%16304")
                               .arg(i, 3, 10, QLatin1Char('0'));
    }
}

// The printer is configured once and only Imprimir is timed. The PDF has one fixed name in the
// temporary folder, so the runs do not pile up files there.
void BM_BoletosEmPdf(benchmark::State &state)
{
    QTemporaryDir pasta;
    TFisBoleto boleto;
    preencher(boleto);
    TFisBoletoFCFR impressora;
    // The printer is given the list by address. The list is declared first and so is destroyed
    // after the printer, an order that must be kept.
    impressora.setFisBoleto(&boleto);
    impressora.FastReportFile = QStringLiteral("rel\\Boleto de Cobrança.fr3");
    impressora.Filtro = TFisBoletoFCFiltro::fiPDF;
    impressora.MostrarSetup = false;
    impressora.SoftwareHouse = QStringLiteral("Varentis Sistemas");
    impressora.setNomeArquivo(pasta.path() + QStringLiteral("/boletos.pdf"));
    for (auto _ : state)
        impressora.Imprimir();
    // Checked once after the loop, on the report left by the last run. One page a slip is
    // expected, so slips that spill onto a second page, or pages left over from an earlier run,
    // make the benchmark fail.
    if (impressora.Report().pageCount() != 200)
        state.SkipWithError("the PDF does not hold 200 slips");
    state.SetItemsProcessed(state.iterations() * 200);
}
// The number of runs is fixed at three because each one lays out and exports the full 200 pages.
BENCHMARK(BM_BoletosEmPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform name while the application object is being built, so this must come
    // before it. The offscreen platform lets the run work on a machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A value already set by the caller is kept; only an unset or empty variable is pointed at the
    // runtime folder of the source tree.
    if (qEnvironmentVariableIsEmpty("KARDOMIR_HOME"))
        qputenv("KARDOMIR_HOME", KARDOMIR_SOURCE_DIR "/runtime");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
