// The RPS file of a year of coupon sales on the embedded engine: 25,000 valid sales of four
// items (100,000 movements) over 300 days, three service rates, some outside the daily time
// window. Target: the whole file built within 5 s.
#include "fiscalfiles/nfse/rpsfile.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "support/catalogue_template.h"
#include "support/rows.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

// An optional delays the database until main has a QCoreApplication, and lets main destroy it with
// reset() while that application still exists. It must hold a value before a benchmark runs, as
// the access is not checked.
std::optional<kd::testing::TestDatabase> s_rpsDb;

void fillAYearOfSales(kd::db::Connection &c)
{
    const double rates[] = {5.0, 2.5, 2.0};
    for (int p = 1; p <= 30; ++p) {
        // Codes are padded to six digits, the same form the movements use for CODPRODUTO below.
        // The rate goes round by p % 3: product 1 gets 2.5, product 2 gets 2.0, product 3 gets
        // 5.0.
        kd::testing::product(QStringLiteral("%1").arg(p, 6, 10, QLatin1Char('0')),
                             QStringLiteral("SERVICO %1").arg(p))
            .set(QStringLiteral("ALIQUOTA"), rates[p % 3])
            .insert(c);
    }
    // One transaction covers all 125,000 sale and movement inserts, which avoids a commit per row.
    kd::db::Transaction t(c);
    QSqlQuery sale = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000048 (CODIGO, SITUACAO, DATA, HORA, TOTAL) "
                          "VALUES (?, 1, ?, ?, 0)"));
    QSqlQuery item = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000032 (CODIGO, CODNOTA, CODPRODUTO, ECF_SERIE, "
                          "NUMERONOTA, DATA, HORA, TOTAL, MOVIMENTO, QTDE) "
                          "VALUES (?, ?, ?, 'BE0912', ?, ?, ?, ?, 2, 1)"));
    int movement = 0;
    for (int n = 1; n <= 25000; ++n) {
        const QString code = QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
        // Sale 1 falls on 3 January and sale 300 wraps round to 2 January. The largest offset,
        // 299, gives 28 October, so every sale lies inside the period the benchmark asks for.
        const QDateTime day = QDate(2025, 1, 2).addDays(n % 300).startOfDay();
        // Minutes through the day; one sale in fifty after 23:55.
        const QTime time = n % 50 == 0 ? QTime(23, 57) : QTime(8, 0).addSecs((n * 37) % 50000);
        // HORA is a full timestamp of which only the time matters, so it sits on 30 December 1899,
        // day zero of Delphi and OLE dates. The daytime formula adds at most 49,999 seconds to
        // 08:00, ending at 21:53:19, and so never passes midnight.
        const QDateTime hora(QDate(1899, 12, 30), time);
        kd::db::bindAndExec(sale, {code, day, hora});
        for (int i = 0; i < 4; ++i) {
            // The movement number runs on across sales, which keeps CODIGO unique. The four
            // products are neighbours that wrap after 30: sale 29 takes 30, 1, 2 and 3. Its totals
            // start at 12.35 + 12 = 24.35 and rise by 1 per item.
            kd::db::bindAndExec(
                item, {QStringLiteral("%1").arg(++movement, 10, 10, QLatin1Char('0')), code,
                       QStringLiteral("%1").arg(1 + (n + i) % 30, 6, 10, QLatin1Char('0')),
                       QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')), day, hora,
                       12.35 + (n % 17) + i});
        }
    }
    t.commit();
}

void BM_RpsFileOfAYear(benchmark::State &state)
{
    kd::fiscalfiles::nfse::RpsOptions options;
    options.cnpj = QStringLiteral("11.222.333/0001-81");
    options.inscMunicipal = QStringLiteral("123");
    options.dtinicio = QDate(2025, 1, 1);
    options.dtfim = QDate(2025, 12, 31);
    options.opcaoSimples = 1;
    options.servFed = QStringLiteral("0107");
    options.servMun = QStringLiteral("010701");
    qsizetype lines = 0;
    for (auto _ : state) {
        const QStringList file = kd::fiscalfiles::nfse::RpsFile::build(s_rpsDb->connection(),
                                                                       options);
        lines = file.size();
        benchmark::DoNotOptimize(file);
    }
    state.counters["lines"] = benchmark::Counter(double(lines));
}
BENCHMARK(BM_RpsFileOfAYear)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kd::dialogs::ScopedDialogScript script;
    s_rpsDb.emplace(kd::testing::catalogueDatabase());
    fillAYearOfSales(s_rpsDb->connection());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_rpsDb.reset();
    return 0;
}
