// The receivables list under "Abertas" for every customer: 100,000 open instalments of 20,000
// customers, from the query to the copy with its figures and totals (target: under 2 s per
// load, embedded), and one mark toggled on that list (target: under 5 ms).
#include "receivables/receivableslist.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

const QDate kToday(2026, 3, 11);
kd::db::Connection *s_connection = nullptr;

void fill(kd::db::Connection &c)
{
    kd::db::Transaction unitOfWork(c);
    QSqlQuery customer = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, SITUACAO) VALUES (?, ?, 1)"));
    for (int i = 0; i < 20000; ++i)
        kd::db::bindAndExec(customer, {QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                                       QStringLiteral("CLIENTE %1").arg(i + 1)});
    QSqlQuery insert = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000049 (CODIGO, CODVENDA, CODCLIENTE, DATA_EMISSAO, "
                          "DATA_VENCIMENTO, VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL, DOCUMENTO, "
                          "TIPO, SITUACAO, FILTRO) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, "
                          "'CARTEIRA', 1, 0)"));
    for (int i = 0; i < 100000; ++i) {
        const QString sale = QStringLiteral("%1").arg(i / 5 + 1, 6, 10, QLatin1Char('0'));
        const QString code = sale + QStringLiteral("/%1").arg(i % 5 + 1, 2, 10, QLatin1Char('0'));
        const QDate due = kToday.addDays(i % 120 - 60);
        const double value = 50.0 + i % 97;
        kd::db::bindAndExec(insert, {code, sale,
                                     QStringLiteral("%1").arg(i % 20000 + 1, 6, 10, QLatin1Char('0')),
                                     due.addDays(-30).startOfDay(), due.startOfDay(), value, value,
                                     code});
    }
    unitOfWork.commit();
}

kd::receivables::InterestSettings settings()
{
    kd::receivables::InterestSettings s;
    s.carencia = 10;
    s.taxaJuros = 0.33;
    s.multa = 2;
    return s;
}

void BM_OpenInstalmentsOfEveryCustomer(benchmark::State &state)
{
    kd::receivables::ReceivablesList list(*s_connection);
    for (auto _ : state) {
        list.load(kd::receivables::ListFilter{}, settings(), kToday);
        benchmark::DoNotOptimize(list.totals().total);
    }
    state.counters["rows"] = double(list.rows().size());
}
BENCHMARK(BM_OpenInstalmentsOfEveryCustomer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MarkToggle(benchmark::State &state)
{
    kd::receivables::ReceivablesList list(*s_connection);
    list.load(kd::receivables::ListFilter{}, settings(), kToday);
    int i = 0;
    for (auto _ : state) {
        list.toggle(i++ % int(list.rows().size()));
        benchmark::DoNotOptimize(list.rselecao());
    }
}
BENCHMARK(BM_MarkToggle)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::optional<kd::testing::TestDatabase> database;
    database.emplace(kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), [](kd::db::Connection &c) { kd::schema::updateSchema(c); }));
    s_connection = &database->connection();
    fill(*s_connection);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
