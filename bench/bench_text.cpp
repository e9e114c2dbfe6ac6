// Fixed-width printouts and exports run every line through these two.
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

} // namespace

BENCHMARK_MAIN();
