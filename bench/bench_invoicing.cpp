// The NF-e entry form's save from the payment dialog's confirmation to the commit: an invoice
// of 200 items paid in cash, written by NfeEntryWriter in its one unit of work (the branch
// counter under lock, header, 200 items, payment row and receivable). On the embedded
// database and on a Firebird server of the bench's own. Goals: 300 ms embedded; on the server
// a median within 300 ms and a 99th percentile within 600 ms in every repetition.
//
// Where the tail came from: the record codes. Each item took its code from Codifica, a
// committed transaction of its own on Codifica's connection, so a save committed 201 times;
// on a busy machine a commit (with its write to disk) now and then waits, and codes_ms showed
// 72% of the save (321 of 446 ms, p99 1.36 s). Each item's insert was also prepared anew, a
// round trip and a parse on the server each. Now the 200 item codes are taken in one step and
// the insert is prepared once: on the same machine under a load of 18, median 119 ms and p99
// 189-245 ms on the server (40 ms embedded). Triggers and the branch counter's lock weigh
// little beside them.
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
    // The time taken by the record codes (each a committed transaction on Codifica's own
    // connection) is told apart from the rest of the save.
    double codesMs = 0;
    kd::invoicing::NfeEntryWriter writer(connection, [&codes, &codesMs](const QString &counter) {
        QElapsedTimer timer;
        timer.start();
        QString code = codes.codifica(counter);
        codesMs += timer.nsecsElapsed() / 1e6;
        return code;
    });
    writer.setCodeBlocks([&codes, &codesMs](const QString &counter, int count) {
        QElapsedTimer timer;
        timer.start();
        QStringList taken = codes.codificaVarios(counter, count);
        codesMs += timer.nsecsElapsed() / 1e6;
        return taken;
    });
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
    if (!times.empty())
        state.counters["codes_ms"] = codesMs / double(times.size());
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
BENCHMARK(BM_NfeSaveOnTheServer)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5);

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
