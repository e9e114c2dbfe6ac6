// The customers' financial summary over 100,000 open instalments of 20,000 customers, all
// overdue: "Filtrar" (the list with its interest, in memory) and "Totalizar:" walking it under
// the progress window (target under 2 s embedded for the two together).
#include "platform/os/system.h"
#include "receivables/documents/customerfinancial.h"
#include "receivables/documents/tfrmprocesso.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

// A fixed day in place of the current date, so the instalments are equally old and the interest
// comes out the same whenever the bench runs.
const QDate kBenchToday(2026, 6, 15);
// Borrowed from main's database; summary() dereferences it, so it must be set before any benchmark
// runs.
kd::db::Connection *s_connection = nullptr;

QString six(int i)
{
    return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char(u'0'));
}

// One unit of work for 20,000 customers and 100,000 instalments, which makes five instalments for
// each customer and five for each sale.
void fill(kd::db::Connection &c)
{
    kd::db::Transaction unitOfWork(c);
    QSqlQuery customer = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, SITUACAO) VALUES (?, ?, 1)"));
    for (int i = 1; i <= 20000; ++i)
        kd::db::bindAndExec(customer, {six(i), QStringLiteral("CLIENTE %1").arg(i)});
    QSqlQuery instalment = kd::db::prepare(
        c, QStringLiteral(
               "INSERT INTO C000049 (CODIGO, CODVENDA, CODCLIENTE, DATA_EMISSAO, "
               "DATA_VENCIMENTO, VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL, DOCUMENTO, "
               "TIPO, SITUACAO, FILTRO) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, 'CARTEIRA', 1, 0)"));
    // For i = 7 the sale is 000002, the code 000002/03, the customer 000008, the due date 8 June
    // 2026 and the value 57. Sale and position within it never repeat together, so the codes are
    // unique. The customer follows i and not the sale, so one sale's instalments belong to
    // different customers.
    for (int i = 0; i < 100000; ++i) {
        const QString sale = six(i / 5 + 1);
        const QString code = sale + QStringLiteral("/0%1").arg(i % 5 + 1);
        // Ages run from 0 to 399 days, so no due date falls after the bench day.
        const QDate due = kBenchToday.addDays(-(i % 400));
        const double value = 50 + i % 97;
        // Bound to both the original and the current value, while the statement fixes the paid
        // value at 0: nothing has been paid yet.
        kd::db::bindAndExec(instalment,
                            {code, sale, six(i % 20000 + 1), due.addDays(-30).startOfDay(),
                             due.startOfDay(), value, value, code});
    }
    unitOfWork.commit();
}

// Gives both benchmarks the same interest settings, so the rows totalized are of the same kind as
// the rows listed.
kd::receivables::CustomerFinancial summary()
{
    kd::receivables::InterestSettings settings;
    settings.carencia = 5;
    settings.taxaJuros = 0.33;
    settings.multa = 2;
    return kd::receivables::CustomerFinancial(*s_connection, settings);
}

void BM_FiltrarEveryOverdueInstalment(benchmark::State &state)
{
    const kd::receivables::CustomerFinancial data = summary();
    for (auto _ : state) {
        // Called anew on every pass, so the query and the interest on each row are both in the
        // time.
        const kd::report::RowSet rows = data.overdue({}, kBenchToday);
        state.counters["rows"] = rows.rowCount();
    }
}
BENCHMARK(BM_FiltrarEveryOverdueInstalment)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TotalizarUnderTheProgressWindow(benchmark::State &state)
{
    // Fetched once before the loop: only the walk over the rows is measured here, and the cost of
    // "Filtrar" stays in the benchmark above.
    const kd::report::RowSet rows = summary().overdue({}, kBenchToday);
    for (auto _ : state) {
        // Fresh totals on each pass, so no sums carry over from the one before.
        kd::receivables::FinancialTotals totals;
        // Created inside the loop, so opening the progress window and closing it count in the
        // time, as they do for the user.
        kd::receivables::ProgressPass pass(rows.rowCount(), nullptr);
        benchmark::DoNotOptimize(
            kd::receivables::CustomerFinancial::totalize(rows, totals, &pass));
        benchmark::DoNotOptimize(totals.total);
    }
    state.counters["rows"] = rows.rowCount();
}
BENCHMARK(BM_TotalizarUnderTheProgressWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Comes before fill, whose startOfDay calls turn dates into local midnights and so depend on
    // the time zone.
    kd::os::settleLocalTimeZone(); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::optional<kd::testing::TestDatabase> database;
    database.emplace(kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), [](kd::db::Connection &c) { kd::schema::updateSchema(c); }));
    s_connection = &database->connection();
    // Filled before the benchmarks are started, so loading the rows is in no measurement.
    fill(*s_connection);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
