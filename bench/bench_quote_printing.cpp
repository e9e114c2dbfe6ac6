// The quote's printouts of a large quote, as pure functions of its data: the roll receipt and
// the continuous-form carta of a 1,000-item quote with eight instalments (goal 20 ms each), and
// the A4 quote of 100 items prepared from the template and exported as a PDF (goal 1 s).
#include "quotes/printing/quotecarta.h"
#include "quotes/printing/quotereports.h"
#include "quotes/printing/quoteroll.h"
#include "registers/lookups/reportwindow.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace kd::quotes;
using namespace kd::quotes::printing;

// Builds the quote in memory, with no database, and the same for the same count, so that the roll
// and the carta are timed on equal data.
QuotePrintData bigQuote(int items)
{
    QuotePrintData d;
    d.quote.codigo = QStringLiteral("000045");
    d.quote.data = QDate(2026, 12, 10);
    for (int i = 0; i < items; ++i) {
        QuoteItem item;
        item.codproduto = QString::number(100 + i);
        // The accented letters give the conversion to bytes more than plain ASCII to handle.
        item.produto = QStringLiteral("PRODUTO DE NÚMERO %1 COM AÇÚCAR").arg(i);
        item.unidade = QStringLiteral("UN");
        // Quantities run from 1 to 7 and start over: item 6 comes to 7 * 12.34 = 86.38, and item 7
        // is back at 12.34.
        item.qtde = 1 + i % 7;
        item.unitario = 12.34;
        item.total = item.qtde * item.unitario;
        d.quote.subtotal += item.total;
        d.quote.items << item;
    }
    // Has to follow the items' loop, which adds up the subtotal, and precede the instalments,
    // which divide the total.
    d.quote.total = d.quote.subtotal;
    // The shares are not rounded to cents: 1,000 items come to 49322.98, so each of the eight is
    // 6165.3725. They fall due monthly, from 10 December 2026 to 10 July 2027.
    for (int i = 0; i < 8; ++i)
        d.quote.instalments << QuoteInstalment{
            i + 1, d.quote.total / 8, {}, QStringLiteral("CARTEIRA"), d.quote.data.addMonths(i)};
    d.quote.obs[0] = QStringLiteral("Entrega em domicílio após a confirmação do pagamento");
    d.vendedor = QStringLiteral("ANA VENDAS");
    d.customer.codigo = QStringLiteral("7");
    d.customer.nome = QStringLiteral("MARIA DA CONCEIÇÃO SOUZA");
    d.issuer.fantasia = QStringLiteral("LOJA DO JOÃO");
    d.subirPapel = 5;
    return d;
}

// The quote is built before the loop, so only laying out the receipt and taking its bytes are
// timed. DoNotOptimize keeps the compiler from dropping a result that nobody reads.
void BM_QuoteRoll1000(benchmark::State &state)
{
    const QuotePrintData d = bigQuote(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(quoteRoll(d).bytes());
}
BENCHMARK(BM_QuoteRoll1000)->Unit(benchmark::kMillisecond);

void BM_QuoteCarta1000(benchmark::State &state)
{
    const QuotePrintData d = bigQuote(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(quoteCarta(d).bytes());
}
BENCHMARK(BM_QuoteCarta1000)->Unit(benchmark::kMillisecond);

// Unlike the two above, this one fills its data inside the loop, so building the row sets counts
// along with preparing the report and writing the PDF.
void BM_QuoteA4Pdf100(benchmark::State &state)
{
    // Every iteration writes the same file name in this folder, which is removed with its contents
    // when the function ends.
    QTemporaryDir folder;
    // Values are matched to columns by position, so each appendRow below must keep the order of
    // its list: here ten names for ten values.
    const QStringList quoteColumns{"cliente",  "vendedor", "CODIGO",    "DATA",  "CODCLIENTE",
                                   "SUBTOTAL", "DESCONTO", "ACRESCIMO", "TOTAL", "OBS1"};
    const QStringList itemColumns{"CODPRODUTO", "PRODUTO",  "UNIDADE",   "QTDE",
                                  "UNITARIO",   "DESCONTO", "ACRESCIMO", "TOTAL"};
    for (auto _ : state) {
        QuoteReportSources s;
        s.quote = kd::report::RowSet(quoteColumns);
        s.quote.appendRow({"MARIA SOUZA", "ANA VENDAS", "000045", QDate(2026, 12, 10), "000007",
                           1234.0, 0.0, 0.0, 1234.0, "Entrega em domicílio"});
        s.items = kd::report::RowSet(itemColumns);
        for (int i = 0; i < 100; ++i)
            s.items.appendRow({QString::number(100 + i), QStringLiteral("PRODUTO %1").arg(i), "UN",
                               2.0, 12.34, 0.0, 0.0, 24.68});
        s.instalments = kd::report::RowSet({"PRESTACAO", "VENCIMENTO", "TIPO", "VALOR"});
        // Eight instalments of 154.25 make up the 1234.0 of the quote's row.
        for (int i = 0; i < 8; ++i)
            s.instalments.appendRow({i + 1, QDate(2026, 12, 10).addMonths(i), "CARTEIRA", 154.25});
        s.customer = kd::report::RowSet({"CODIGO", "NOME", "CPF"});
        s.customer.appendRow({"000007", "MARIA SOUZA", "111.444.777-35"});
        s.issuer = kd::report::RowSet({"FANTASIA", "CNPJ"});
        s.issuer.appendRow({"LOJA DO JOÃO", "11.222.333/0001-81"});
        kd::lookups::ReportHeader header;
        kd::report::Report report;
        // The macro must be a string literal, as it is joined to "/runtime/" at compile time. The
        // export is tried only after the preparation has succeeded, and the report's error text
        // serves for either failure.
        if (!prepareQuoteReport(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/"), s, header, report)
            || !report.exportPdf(folder.filePath(QStringLiteral("orcamento.pdf")))) {
            state.SkipWithError(report.errorString().toUtf8().constData());
            // The loop must be left after SkipWithError, which does not leave it by itself.
            break;
        }
    }
}
BENCHMARK(BM_QuoteA4Pdf100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come before it.
    // It replaces any value already in the environment, and the bench needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
