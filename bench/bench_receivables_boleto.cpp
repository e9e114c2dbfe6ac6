// Numbering the slips of 500 receivables in one run (own numbers, write-back, the account's
// counter; no PDFs): target within 1 s embedded and 2 s on the local Firebird server.
#include "benchserver.h"
#include "receivables/boleto/boletorun.h"

#include "frame/schema/schemaupdate.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testdatabase.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

// Both are borrowed from locals of main. s_server stays null when there is no server, which
// numbering() takes as the sign to skip.
kd::db::Connection *s_embedded = nullptr;
kd::db::Connection *s_server = nullptr;
// The receivables to number, in the order they were inserted; both databases hold the same codes,
// so one list serves both.
QStringList s_codes;

// Writes one account, one slip configuration, one customer and 500 receivables, all in a single
// transaction.
void fill(kd::db::Connection &c)
{
    kd::db::Transaction unitOfWork(c);
    // The CODCONTA of the next insert repeats this CONTA, '12345', and not the CODIGO; change the
    // two together.
    kd::db::exec(c, QStringLiteral("INSERT INTO C000041 (CODIGO, CONTA, CODBANCO, AGENCIA, "
                                   "CONTADIG) VALUES ('000001', '12345', '237', '1234', '6')"));
    kd::db::exec(c, QStringLiteral("INSERT INTO C000064 (CODIGO, DESCRICAO, CODCONTA, CNPJ, "
                                   "TIPO, NOSSONUMERO_PROXIMO, VARIACAO_MODALIDADE) VALUES "
                                   "('000001', 'LOJA', '12345', '11.222.333/0001-81', '3', '1', "
                                   "'09')"));
    kd::db::exec(c, QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, CPF) VALUES ('000101', "
                                   "'CLIENTE', '123.456.789-09')"));
    QSqlQuery row = kd::db::prepare(
        c, QStringLiteral("INSERT INTO C000049 (CODIGO, CODVENDA, CODCLIENTE, DATA_EMISSAO, "
                          "DATA_VENCIMENTO, VALOR_ATUAL, SITUACAO) VALUES (?, ?, '000101', ?, ?, "
                          "?, 1)"));
    // fill() runs once per database, and without this the second call would leave 1,000 codes,
    // each of them twice.
    s_codes.clear();
    // Ten receivables make a sale, so the suffix is padded to two digits to take "/10". Row 123
    // becomes "000013/04", due on 4 May 2027 with a value of 133.
    for (int i = 0; i < 500; ++i) {
        const QString sale = QStringLiteral("%1").arg(i / 10 + 1, 6, 10, QLatin1Char('0'));
        const QString code = sale + QStringLiteral("/%1").arg(i % 10 + 1, 2, 10, QLatin1Char('0'));
        s_codes << code;
        kd::db::bindAndExec(row, {code, sale, QDate(2026, 12, 1).startOfDay(),
                                  QDate(2027, 1, 1).addDays(i).startOfDay(), 10.0 + i});
    }
    unitOfWork.commit();
}

// Takes the connection as a pointer so that null can stand for an absent server.
void numbering(benchmark::State &state, kd::db::Connection *c)
{
    if (!c) {
        state.SkipWithError("no local Firebird server (scripts/services start)");
        return;
    }
    kd::receivables::boleto::BoletoModelRun::Opcoes o;
    // The fixed clock lies after the issue date of 1 December 2026 and before the first due date
    // of 1 January 2027.
    o.relogio = [] { return QDateTime(QDate(2026, 12, 7), QTime(10, 0)); };
    for (auto _ : state) {
        // Each iteration starts a new run over the same 500 codes. Nothing restores the rows in
        // between, so a later run finds what the earlier one wrote back.
        kd::receivables::boleto::BoletoModelRun run(*c, QStringLiteral("000001"), o);
        run.numerar(s_codes, false);
        benchmark::DoNotOptimize(run.titulos().size());
    }
}

void BM_Number500Embedded(benchmark::State &state)
{
    // The pointer is read when the benchmark runs; at registration, before main, it is still null.
    numbering(state, s_embedded);
}
BENCHMARK(BM_Number500Embedded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Number500Server(benchmark::State &state)
{
    numbering(state, s_server);
}
BENCHMARK(BM_Number500Server)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Stands before the server database is created and, as a local declared earlier, is destroyed
    // after it.
    kd::bench::PrivateServer privateServer;
    std::optional<kd::testing::TestDatabase> database;
    database.emplace(kd::testing::TestDatabase::fromTemplate(
        QStringLiteral("catalogue"), [](kd::db::Connection &c) { kd::schema::updateSchema(c); }));
    s_embedded = &database->connection();
    fill(*s_embedded);
    QString reason;
    // This local owns the connection that s_server points to, so it has to stay in scope until the
    // benchmarks are done. When it comes back empty, the embedded figure is still taken.
    auto server = kd::testing::ServerTestDatabase::create(
        &reason, QStringLiteral("catalogue"),
        [](kd::db::Connection &c) { kd::schema::updateSchema(c); });
    if (server) {
        s_server = &server->connection();
        fill(*s_server);
    }
    benchmark::Initialize(&argc, argv);
    // An unknown argument ends the bench before anything is timed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
