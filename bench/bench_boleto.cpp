// A receivables run of 5,000 titles of one bank: the whole remittance, collected in memory and
// written to a file renamed over the target (goal: within 400 ms each layout). A CNAB 400 run
// of 10,000 titles beside its bare build: the same lines built by the bank, joined and
// written as they are.
#include "boleto/tfisboleto.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace kd::boleto;

// The bank's number gives its layout, the agreement and carteira it needs.
void preencher(TFisBoleto &boleto, const QString &pasta, TFisLayoutRemessa layout, int banco,
               int titulos = 5000)
{
    // Bradesco is the fallback and has no test of its own: 237 reaches it only by matching none of
    // the others, and so would an unknown number.
    const TFisTipoCobranca tipo = banco == 1     ? TFisTipoCobranca::cobBancoDoBrasil
                                  : banco == 341 ? TFisTipoCobranca::cobItau
                                  : banco == 104 ? TFisTipoCobranca::cobCaixaEconomica
                                  : banco == 33  ? TFisTipoCobranca::cobSantander
                                  : banco == 41  ? TFisTipoCobranca::cobBanrisul
                                                 : TFisTipoCobranca::cobBradesco;
    // Repeats the banks of the chain above in the same order, so a bank added to one needs its
    // line in the other. For example 341 gives cobItau with carteira 109, while 237 falls through
    // both chains to Bradesco with 09.
    const QString carteira = banco == 1     ? QStringLiteral("17")
                             : banco == 341 ? QStringLiteral("109")
                             : banco == 104 ? QStringLiteral("RG")
                             : banco == 33  ? QStringLiteral("101")
                             : banco == 41  ? QStringLiteral("1")
                                            : QStringLiteral("09");
    boleto.Banco().setTipoCobranca(tipo);
    boleto.LayoutRemessa = layout;
    boleto.DirArqRemessa = pasta;
    boleto.NomeArqRemessa = QStringLiteral("E100001.REM");
    TFisCedente &c = boleto.Cedente();
    c.TipoInscricao = TFisPessoa::pOutras;
    c.Nome = QStringLiteral("Loja Exemplo Comércio Ltda");
    c.setCNPJCPF(QStringLiteral("11.222.333/0001-81"));
    c.setAgencia(QStringLiteral("1234"));
    c.AgenciaDigito = QStringLiteral("5");
    c.setConta(QStringLiteral("12345"));
    c.ContaDigito = QStringLiteral("6");
    c.Convenio = QStringLiteral("1234567");
    for (int i = 0; i < titulos; ++i) {
        TFisTitulo &t = boleto.CriarTituloNaLista();
        // Due dates cycle through 90 days, from 19 May to 16 August 2022, so they always follow
        // the document date of 10 May.
        t.setVencimento(QDate(2022, 5, 19).addDays(i % 90));
        t.DataDocumento = QDate(2022, 5, 10);
        t.NumeroDocumento = QStringLiteral("%1-1").arg(i, 6, 10, QLatin1Char('0'));
        t.setCarteira(carteira);
        // Counting starts at 1 so that no title carries the number zero, while the document number
        // above starts at 000000-1.
        t.setNossoNumero(QString::number(i + 1));
        // Gives each title its own amount: 150.00, then 150.37, up to 1,999.63 for the last of
        // 5,000.
        t.setValorDocumento(150.0 + i * 0.37);
        t.PercentualMulta = 2;
        t.ValorMoraJuros = 0.05;
        t.Sacado.NomeSacado = QStringLiteral("Maria da Conceição %1").arg(i);
        t.Sacado.CNPJCPF = QStringLiteral("12345678909");
        t.Sacado.Logradouro = QStringLiteral("Rua das Flores");
        t.Sacado.Numero = QString::number(i);
        t.Sacado.Bairro = QStringLiteral("Centro");
        t.Sacado.Cidade = QStringLiteral("São Paulo");
        t.Sacado.UF = QStringLiteral("SP");
        t.Sacado.CEP = QStringLiteral("01310-100");
        t.Mensagem << QStringLiteral("Referente à compra %1").arg(i)
                   << QStringLiteral("Não receber após 30 dias") << QStringLiteral("Obrigado");
    }
}

// The titles are filled in once, outside the loop, so only the building and writing of the
// remittance is timed. Each iteration writes the same file name in the same folder, and the items
// processed turn the time into titles per second.
void BM_GerarRemessa(benchmark::State &state)
{
    QTemporaryDir pasta;
    TFisBoleto boleto;
    // The first argument selects the layout, and whatever is not 240 becomes CNAB 400. The second
    // is the bank number handed to the two chains above.
    preencher(boleto, pasta.path(),
              state.range(0) == 240 ? TFisLayoutRemessa::c240 : TFisLayoutRemessa::c400,
              static_cast<int>(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(boleto.GerarRemessa(1));
    state.SetItemsProcessed(state.iterations() * boleto.ListadeBoletos().Count());
}
// Layout, bank number.
BENCHMARK(BM_GerarRemessa)
    ->ArgsProduct({{400, 240}, {237, 1, 341, 104, 33, 41}})
    ->ArgNames({"layout", "banco"})
    ->Unit(benchmark::kMillisecond);

// Uses the same bank, layout and number of titles as the bare build below, so that the difference
// between the two times is what GerarRemessa adds to the plain lines.
void BM_Remessa400De10000Titulos(benchmark::State &state)
{
    QTemporaryDir pasta;
    TFisBoleto boleto;
    preencher(boleto, pasta.path(), TFisLayoutRemessa::c400, 237, 10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(boleto.GerarRemessa(1));
}
BENCHMARK(BM_Remessa400De10000Titulos)->Unit(benchmark::kMillisecond);

// Calls the bank's record builders directly and writes the result straight over the target,
// without GerarRemessa. It is the yardstick for the benchmark above, so both must keep the same
// titles.
void BM_Remessa400De10000TitulosSemConversao(benchmark::State &state)
{
    QTemporaryDir pasta;
    TFisBoleto boleto;
    preencher(boleto, pasta.path(), TFisLayoutRemessa::c400, 237, 10000);
    const QString caminho = pasta.filePath(QStringLiteral("E100001.REM"));
    for (auto _ : state) {
        QStringList remessa;
        // Makes room for two lines a title plus header and trailer, 20,002 for 10,000 titles. It
        // only avoids regrowing the list; fewer or more lines are still correct.
        remessa.reserve(boleto.ListadeBoletos().Count() * 2 + 2);
        // The calls append to the same list, so their order is the order of the file: header, one
        // call a title, trailer.
        boleto.Banco().GerarRegistroHeader400(1, remessa);
        for (int i = 0; i < boleto.ListadeBoletos().Count(); ++i)
            boleto.Banco().GerarRegistroTransacao400(boleto.ListadeBoletos().Objects(i), remessa);
        boleto.Banco().GerarRegistroTrailler400(remessa);
        // The join puts CR LF between the lines but not after the last, which is why it is written
        // separately below. Latin-1 takes one byte for each character, so accented names do not
        // widen the fixed columns as UTF-8 would.
        const QByteArray bytes = remessa.join(QStringLiteral("\r\n")).toLatin1();
        QFile arquivo(caminho);
        arquivo.open(QIODevice::WriteOnly);
        arquivo.write(bytes);
        arquivo.write("\r\n");
        arquivo.close();
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_Remessa400De10000TitulosSemConversao)->Unit(benchmark::kMillisecond);

} // namespace

// The generated main creates no Qt application object, so what is measured here has to work
// without one.
BENCHMARK_MAIN();
