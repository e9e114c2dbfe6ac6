// The invoice list over 20,000 invoices of this month and the last: opening the window (the
// list of the range with its customers, the count and the total) and "Filtrar" again. On the
// tests' local Firebird server when it runs (scripts/services start), else embedded.
// Goal: 300 ms for the opening, filter and totals.
#include "benchsetup.h"
#include "invoicing/list/tfrmnotafiscal_menu.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/os/system.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kInvoices = 20000;

kd::frame::Tfrmmodulo *s_modulo = nullptr;

void fillInvoices(kd::db::Connection &connection)
{
    const QDate today = QDate::currentDate();
    const QDate first(today.addMonths(-1).year(), today.addMonths(-1).month(), 1);
    kd::db::exec(
        connection,
        QStringLiteral("execute block as declare i integer = 0; begin "
                       "while (i < 500) do begin "
                       "insert into c000007 (codigo, nome, situacao) values "
                       "(lpad(:i + 1, 6, '0'), 'CLIENTE ' || :i, 1); i = i + 1; end end"));
    kd::db::exec(
        connection,
        QStringLiteral("execute block as declare i integer = 0; declare d timestamp; begin "
                       "while (i < %1) do begin "
                       "d = dateadd(i * 4 minute to timestamp '%2 00:00:00'); "
                       "insert into c000061 (codigo, numero, data, codcliente, codfilial, "
                       "total_nota, situacao, nfe_situacao, movimento, indpres, modelo_nf, "
                       "serie_nf, cfop) values (lpad(:i + 1, 6, '0'), lpad(:i + 1, 6, '0'), :d, "
                       "lpad(mod(:i, 500) + 1, 6, '0'), '000001', 10 + mod(:i, 90), 1, "
                       "3 + mod(:i, 4), 'S', 1, '55', '1', '5102'); i = i + 1; end end")
            .arg(kInvoices)
            .arg(first.toString(Qt::ISODate)));
}

kd::invoicing::InvoiceListServices services()
{
    return kd::invoicing::InvoiceListServices(*s_modulo);
}

void BM_InvoiceListOpen(benchmark::State &state)
{
    for (auto _ : state) {
        kd::invoicing::Tfrmnotafiscal_menu window(services());
        window.FormShow();
        benchmark::DoNotOptimize(window.total());
        state.counters["rows"] = window.count();
    }
}
BENCHMARK(BM_InvoiceListOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_InvoiceListFilter(benchmark::State &state)
{
    kd::invoicing::Tfrmnotafiscal_menu window(services());
    window.FormShow();
    for (auto _ : state) {
        window.BfiltrarClick();
        benchmark::DoNotOptimize(window.total());
    }
    state.counters["rows"] = window.count();
}
BENCHMARK(BM_InvoiceListFilter)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same rows read by a bare dataset, without the window: what the fetch alone costs.
void BM_InvoiceListQueryOnly(benchmark::State &state)
{
    for (auto _ : state) {
        kd::db::Dataset list(s_modulo->Conexao);
        list.setSql(QStringLiteral(
            "select N.CODIGO, N.NUMERO, N.DATA, N.CODCLIENTE, N.CODFILIAL, N.SITUACAO, "
            "N.MOVIMENTO, N.MODELO_NF, N.SERIE_NF, N.CFOP, N.TOTAL_NOTA, N.DESCONTO, "
            "N.DESCONTO_ITEM, N.BASE_CALCULO, N.VALOR_ICMS, N.NFE_SITUACAO, c.nome from c000061 "
            "N, c000007 c where c.codigo = N.codcliente order by N.numero"));
        list.open();
        state.counters["rows"] = list.recordCount();
    }
}
BENCHMARK(BM_InvoiceListQueryOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

// What bounds the fetch, part by part: the server's work alone (the same join, filter and
// order, aggregated there, no rows sent), the rows through the bare driver without the
// dataset, and the rows with the issue date read as a date (a timestamp becomes a local
// QDateTime per row, and the C library re-checks the zone file at each conversion).
const char *const kBareListSql
    = "select N.CODIGO, N.NUMERO, N.DATA, N.CODCLIENTE, N.CODFILIAL, N.SITUACAO, N.MOVIMENTO, "
      "N.MODELO_NF, N.SERIE_NF, N.CFOP, N.TOTAL_NOTA, N.DESCONTO, N.DESCONTO_ITEM, "
      "N.BASE_CALCULO, N.VALOR_ICMS, N.NFE_SITUACAO, c.nome from c000061 N, c000007 c where "
      "c.codigo = N.codcliente order by N.numero";

void BM_InvoiceListServerOnly(benchmark::State &state)
{
    for (auto _ : state) {
        const QVariant n = kd::db::scalar(
            s_modulo->Conexao,
            QStringLiteral("select count(*) from (%1)").arg(QString::fromLatin1(kBareListSql)));
        state.counters["rows"] = n.toInt();
    }
}
BENCHMARK(BM_InvoiceListServerOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

void fetchThroughDriver(benchmark::State &state, const QString &sql)
{
    for (auto _ : state) {
        QSqlQuery q = kd::db::exec(s_modulo->Conexao, sql);
        int rows = 0;
        const int columns = 17;
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++rows;
        }
        state.counters["rows"] = rows;
    }
}

void BM_InvoiceListDriverOnly(benchmark::State &state)
{
    fetchThroughDriver(state, QString::fromLatin1(kBareListSql));
}
BENCHMARK(BM_InvoiceListDriverOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_InvoiceListDriverDateOnly(benchmark::State &state)
{
    fetchThroughDriver(state, QString::fromLatin1(kBareListSql)
                                  .replace(QStringLiteral("N.DATA,"),
                                           QStringLiteral("cast(N.DATA as date) as DATA,")));
}
BENCHMARK(BM_InvoiceListDriverDateOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

// The driver's description of the list's columns, which the dataset asks once per opening:
// on the server it costs a query of the system tables per column.
void BM_InvoiceListColumnsOnly(benchmark::State &state)
{
    for (auto _ : state) {
        QSqlQuery q = kd::db::exec(
            s_modulo->Conexao,
            QString::fromLatin1(kBareListSql)
                .replace(QStringLiteral("order by"), QStringLiteral("and 1 = 0 order by")));
        state.counters["columns"] = state.range(0) ? q.record().count() : 0;
    }
}
// Arg 0: the same statement without the description.
BENCHMARK(BM_InvoiceListColumnsOnly)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Arg(1)
    ->Arg(0);

// A first view of 200 rows with the count and total aggregated by the server: the index on
// NUMERO lets the server read the first rows in order instead of sorting the whole range.
void BM_InvoiceListFirstPageAndTotals(benchmark::State &state)
{
    for (auto _ : state) {
        kd::db::Dataset page(s_modulo->Conexao);
        page.setSql(QString::fromLatin1(kBareListSql)
                        .replace(QStringLiteral("select N.CODIGO"),
                                 QStringLiteral("select first 200 N.CODIGO")));
        page.open();
        QSqlQuery totals = kd::db::exec(
            s_modulo->Conexao,
            QStringLiteral("select count(*), sum(N.TOTAL_NOTA) from c000061 N, c000007 c where "
                           "c.codigo = N.codcliente"));
        totals.next();
        state.counters["rows"] = totals.value(0).toInt();
        state.counters["page"] = page.recordCount();
    }
}
BENCHMARK(BM_InvoiceListFirstPageAndTotals)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    kd::os::settleLocalTimeZone(); // as the program does
    kd::bench::BenchApplication app(argc, argv);
    kd::bench::BenchCatalogue catalogue(kd::bench::BenchCatalogue::Where::ServerIfRunning);
    fillInvoices(catalogue.connection());
    std::unique_ptr<kd::frame::Tfrmmodulo> modulo = kd::bench::openDataModule(
        catalogue, [](kd::frame::Tfrmmodulo &m) { m.usa_nfe = QStringLiteral("0"); });
    s_modulo = modulo.get();
    return kd::bench::runBenchmarks(argc, argv);
}
