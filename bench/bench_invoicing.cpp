// The NF-e entry form's save from the payment dialog's confirmation to the commit: an invoice
// of 200 items paid in cash, written by NfeEntryWriter in its one unit of work (the branch
// counter under lock, header, 200 items, payment row and receivable). On the embedded
// database and on the tests' local Firebird server when it runs (scripts/services start).
// Goals: 300 ms embedded and 600 ms on the server (median and 99th percentile reported).
#include "benchserver.h"
#include "frame/codifica.h"
#include "frame/schema/schemaupdate.h"
#include "invoicing/entry/nfeentrywriter.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kItems = 200;

std::unique_ptr<kd::testing::TestDatabase> s_embedded;
std::unique_ptr<kd::testing::ServerTestDatabase> s_server;

void prepareShop(kd::db::Connection &c)
{
    kd::db::Transaction work(c);
    kd::db::exec(c, QStringLiteral("insert into c000004 (CODIGO, COD_EMP, CAMINHO_BANCO, UF, "
                                   "NOTAFISCAL, SERIE_CTE, OPTANTE_SIMPLES) values ('000001', 1, "
                                   "'local', 'SP', '1', '1', 'N')"));
    kd::db::exec(c, QStringLiteral("insert into c000007 (CODIGO, NOME, UF) values ('000001', "
                                   "'JOSE DA SILVA', 'SP')"));
    work.commit();
}

kd::invoicing::NfeEntry invoice()
{
    kd::invoicing::NfeEntry entry;
    kd::invoicing::NfeEntryHeader &h = entry.header;
    h.filial = h.cliente = QStringLiteral("000001");
    h.filialUf = h.clienteUf = QStringLiteral("SP");
    h.cfop = QStringLiteral("5102");
    h.natureza = QStringLiteral("VENDA");
    h.emissao = h.saida = QDate(2026, 3, 2);
    h.serie = QStringLiteral("1");
    for (int i = 1; i <= kItems; ++i) {
        kd::invoicing::InvoiceItem item;
        item.item = i;
        item.codproduto = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        item.qtde = 2;
        item.unitario = 5.5;
        item.subtotal = item.total = 11;
        item.cfop = h.cfop;
        item.cst = QStringLiteral("000");
        item.icms = 18;
        item.baseCalculo = 11;
        item.valorIcms = 1.98;
        entry.items << item;
    }
    return entry;
}

void saveInvoices(benchmark::State &state, kd::db::Connection &connection,
                  const kd::db::ConnectionParams &params)
{
    kd::frame::Codifica codes(params);
    kd::invoicing::NfeEntryWriter writer(
        connection, [&codes](const QString &counter) { return codes.codifica(counter); });
    kd::invoicing::BranchInfo branch;
    branch.codigo = QStringLiteral("000001");
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        kd::invoicing::NfeEntry entry = invoice();
        entry.header.proposedNumero = entry.header.numero = QStringLiteral("000001");
        kd::invoicing::PaymentSplit split;
        split.total = entry.totals().totalNota;
        split.lines << kd::invoicing::PaymentLine{QStringLiteral("DINHEIRO"), split.total};
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        writer.write(entry, branch, split);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
}

void BM_NfeSaveEmbedded(benchmark::State &state)
{
    saveInvoices(state, s_embedded->connection(), s_embedded->params());
}
BENCHMARK(BM_NfeSaveEmbedded)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_NfeSaveOnTheServer(benchmark::State &state)
{
    if (!s_server) {
        state.SkipWithError("the test Firebird server is not running");
        return;
    }
    saveInvoices(state, s_server->connection(), s_server->params());
}
BENCHMARK(BM_NfeSaveOnTheServer)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kd::bench::PrivateServer privateServer;
    const auto build = [](kd::db::Connection &c) { kd::schema::updateSchema(c); };
    s_embedded = std::make_unique<kd::testing::TestDatabase>(
        kd::testing::TestDatabase::fromTemplate(QStringLiteral("catalogue"), build));
    prepareShop(s_embedded->connection());
    QString reason;
    s_server = kd::testing::ServerTestDatabase::create(&reason, QStringLiteral("catalogue"),
                                                       build);
    if (s_server)
        prepareShop(s_server->connection());
    else
        std::fprintf(stderr, "no server: %s\n", qPrintable(reason));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_server.reset();
    s_embedded.reset();
    return 0;
}
