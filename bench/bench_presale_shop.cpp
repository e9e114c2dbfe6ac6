// The shop closing's invoice: the cl00004 lines and the pre-printed form's bytes of a
// 300-item invoice (target: within 20 ms).
#include "presale/shopinvoice.h"

#include <benchmark/benchmark.h>

namespace {

// Times the rendering of one invoice held in memory, from its fields to the printable bytes.
// bigInvoice() runs once before the timed loop, so an iteration covers shopInvoiceDocument() and
// bytes() over the same unchanged input.
kd::presale::ShopInvoice bigInvoice()
{
    kd::presale::ShopInvoice nf;
    nf.numero = QStringLiteral("000057");
    nf.header[QStringLiteral("CFOP")] = QStringLiteral("5102");
    nf.header[QStringLiteral("MOVIMENTO")] = QStringLiteral("S");
    // The totals are written by hand and must agree with the loop below: 300 items of 100 make
    // 30000, and less the 5 of DESCONTO that gives 29995. A change of the item count or value has
    // to be carried over here.
    nf.header[QStringLiteral("VALOR_PRODUTOS")] = 30000.0;
    nf.header[QStringLiteral("TOTAL_NOTA")] = 29995.0;
    nf.header[QStringLiteral("DESCONTO")] = 5.0;
    nf.header[QStringLiteral("INF1")] = QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP");
    for (int i = 1; i <= 300; ++i)
        nf.items << kd::presale::ShopInvoiceItem{
            QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
            QStringLiteral("PRODUTO DE LIMPEZA CONCENTRADO NÚMERO %1").arg(i),
            QStringLiteral("UN"),
            QStringLiteral("060"),
            3,
            33.3333,
            100,
            18};
    return nf;
}

void BM_shopInvoice300Items(benchmark::State &state)
{
    const kd::presale::ShopInvoice nf = bigInvoice();
    const QVariantMap customer{{QStringLiteral("NOME"), QStringLiteral("JOSÉ DA SILVA")},
                               {QStringLiteral("CIDADE"), QStringLiteral("SÃO PAULO")}};
    for (auto _ : state) {
        const QByteArray bytes = kd::presale::shopInvoiceDocument(
                                     nf, customer, QStringLiteral("VENDA"), {20, 24, 22, 0},
                                     {QStringLiteral("S"), QStringLiteral("N")})
                                     .bytes();
        // Keeps the compiler from dropping a result that nothing else uses.
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_shopInvoice300Items)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
