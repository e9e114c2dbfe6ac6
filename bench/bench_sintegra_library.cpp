// The Sintegra run formats every line of a year through the record library: a large shop's
// file holds about a million of them, mostly items (54), coupon items (60I) and products (75).
// Target: at least 250,000 lines a second.
#include "fiscalfiles/sintegra/library/sintegralibrary.h"

#include <benchmark/benchmark.h>

namespace {

using kd::fiscalfiles::sintegra::SintegraLibrary;

constexpr int kLines = 1000000;

// Texts as the builders hand them: dates as day/month/year, amounts with a comma, codes as
// stored; a few hundred different ones, so no line is the copy of the one before.
struct Texts
{
    QStringList dates, numbers, codes, amounts, quantities;
};

Texts sampleTexts()
{
    Texts t;
    for (int i = 0; i < 500; ++i) {
        t.dates << QStringLiteral("%1/12/2024").arg(1 + i % 31, 2, 10, QLatin1Char('0'));
        t.numbers << QString::number(1000 + i * 37);
        t.codes << QStringLiteral("PROD%1").arg(i * 7919 % 100000);
        t.amounts
            << QStringLiteral("%1,%2").arg(10 + i * 13).arg(i % 100, 2, 10, QLatin1Char('0'));
        t.quantities
            << QStringLiteral("%1,%2").arg(1 + i % 50).arg(i % 1000, 3, 10, QLatin1Char('0'));
    }
    return t;
}

void BM_SintegraMixedLines(benchmark::State &state)
{
    const Texts t = sampleTexts();
    // The fixed texts of the builders, made once as they are.
    const QString cnpj = QStringLiteral("11.222.333/0001-81"), isento = QStringLiteral("ISENTO"),
                  sp = QStringLiteral("SP"), nfe = QStringLiteral("55"), one = QStringLiteral("1"),
                  cfop = QStringLiteral("5102"), own = QStringLiteral("P"),
                  normal = QStringLiteral("N"), cst = QStringLiteral("000"),
                  zero = QStringLiteral("0,00"), icms = QStringLiteral("19,80"),
                  rate = QStringLiteral("18,00"), rateCode = QStringLiteral("1800"),
                  serial = QStringLiteral("BE0123456789"), coupon = QStringLiteral("2D"),
                  first = QStringLiteral("01/12/2024"), last = QStringLiteral("31/12/2024"),
                  ncm = QStringLiteral("84713012"), unit = QStringLiteral("UN"),
                  blanks(19, QLatin1Char(' '));
    QStringList items, descriptions;
    for (int k = 0; k < 500; ++k) {
        items << QString::number(1 + k % 990);
        descriptions << QStringLiteral("PRODUTO DE TESTE Nº %1 AÇÃO").arg(k);
    }
    qint64 refused = 0;
    for (auto _ : state) {
        SintegraLibrary lib;
        lib.Inicia_SIntegra();
        lib.Registro10(cnpj, isento, "LOJA", "SAO PAULO", sp, "", first, last, "3", "3", one);
        for (int i = 0; i < kLines; ++i) {
            const int k = i % 500;
            QString line;
            switch (i % 4) {
            case 0:
                line = lib.Registro50(cnpj, isento, t.dates[k], sp, nfe, one, t.numbers[k], cfop,
                                      own, t.amounts[k], t.amounts[k], icms, zero, zero, rate,
                                      normal);
                break;
            case 1:
                line = lib.Registro54(cnpj, nfe, one, t.numbers[k], cfop, cst, items[k],
                                      t.codes[k], t.quantities[k], t.amounts[k], zero,
                                      t.amounts[k], zero, zero, rate);
                break;
            case 2:
                line = lib.Registro60I(t.dates[k], serial, coupon, t.numbers[k], one, t.codes[k],
                                       t.quantities[k], t.amounts[k], t.amounts[k], rateCode, icms,
                                       blanks);
                break;
            default:
                line = lib.Registro75(first, last, t.codes[k], ncm, descriptions[k], unit, zero,
                                      rate, zero, zero);
                break;
            }
            if (line.startsWith(QLatin1Char('-')))
                ++refused;
            benchmark::DoNotOptimize(line);
        }
        benchmark::DoNotOptimize(lib.Registro90());
    }
    state.counters["refused"] = static_cast<double>(refused);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_SintegraMixedLines)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
