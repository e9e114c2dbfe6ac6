// Fixed-width printouts and exports run every line through these two; the DANFE and every
// amount shown go through formatFloat and Arredondar.
#include "platform/text/numberformat.h"
#include "platform/text/text.h"

#include <benchmark/benchmark.h>

namespace {

// About 1 MB of shop text with accents, in lines of 48 characters.
QString sampleText()
{
    const QString line = QStringLiteral(u"AÇÃO PROMOÇÃO São João açúcar pão 12,50 x ");
    QString text;
    text.reserve(1 << 20);
    while (text.size() < (1 << 20))
        text += line;
    return text;
}

void BM_tiraacento(benchmark::State &state)
{
    const QString text = sampleText();
    for (auto _ : state)
        benchmark::DoNotOptimize(kd::text::tiraacento(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_tiraacento)->Unit(benchmark::kMillisecond);

void BM_texto_justifica_whole(benchmark::State &state)
{
    const QString text = sampleText();
    const QString kind = QStringLiteral("D");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            kd::text::texto_justifica(text, int(text.size()) + 16, kind, u' '));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_texto_justifica_whole)->Unit(benchmark::kMillisecond);

// The way printouts call it: one short field at a time.
void BM_texto_justifica_fields(benchmark::State &state)
{
    const QString text = sampleText();
    const QString kinds[] = {QStringLiteral("E"), QStringLiteral("D"), QStringLiteral("C")};
    for (auto _ : state) {
        qsizetype done = 0;
        for (qsizetype at = 0, i = 0; at < text.size(); at += 24, ++i) {
            benchmark::DoNotOptimize(
                kd::text::texto_justifica(text.mid(at, 24), 30, kinds[i % 3], u'.'));
            done += 24;
        }
        benchmark::DoNotOptimize(done);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_texto_justifica_fields)->Unit(benchmark::kMillisecond);

// A DANFE fill's mix: amounts, quantities, rates and a few amounts of every size.
void BM_formatFloat(benchmark::State &state)
{
    const QString masks[] = {QStringLiteral("###,###,##0.00"), QStringLiteral("#,##0.0000"),
                             QStringLiteral("0.00"), QStringLiteral("#,##0.00;-#,##0.00;\"-\""),
                             QStringLiteral("00000000")};
    const double values[] = {0, 1.005, 2.675, 1234.5, -98765.4321, 12.3456789, 1e9 / 7};
    for (auto _ : state) {
        for (const QString &mask : masks) {
            for (double v : values)
                benchmark::DoNotOptimize(kd::text::formatFloat(mask, v));
        }
    }
    state.SetItemsProcessed(state.iterations() * std::size(masks) * std::size(values));
}
BENCHMARK(BM_formatFloat);

void BM_Arredondar(benchmark::State &state)
{
    const double values[] = {0, 1.005, 2.675, 1234.5, -98765.4321, 12.3456789, 1e9 / 7, 0.125};
    for (auto _ : state) {
        for (double v : values) {
            benchmark::DoNotOptimize(kd::text::Arredondar(2, v));
            benchmark::DoNotOptimize(kd::text::Arredondar(3, v));
        }
    }
    state.SetItemsProcessed(state.iterations() * std::size(values) * 2);
}
BENCHMARK(BM_Arredondar);

} // namespace

BENCHMARK_MAIN();
